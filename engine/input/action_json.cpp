/*
 * Turns a JSON description into an ActionSet with its maps, actions and bindings. Build parses the
 * text and goes down through Map to Action and Binding, each checking its keys and receiving the
 * location text that errors report. Sets of names and ids travel along the whole walk to catch
 * duplicates. A map's actions are read before its bindings, because a binding looks its action up
 * by name; a second pass then fills the maps' binding lists. A fault throws from wherever it is
 * found, and the unfinished set is freed by its unique_ptr.
 */
#include <algorithm>
#include <map>
#include <set>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/input/action_set.h"
#include "engine/input/input_system.h"

namespace eng::input {

using Json = nlohmann::ordered_json;

// Fills a set's internals from a parsed description; every fault throws with its location.
struct ActionSetBuilder {
    // Being [[noreturn]], it lets callers leave a variable unset or omit a final return after the
    // call, as `kind` in Action and the end of ParseInteraction do.
    [[noreturn]] static void Fail(const std::string& where, const std::string& what) {
        throw InputDescriptionError(fmt::format("input description: {}: {}", where, what));
    }

    // Makes a misspelled key an error instead of a silently ignored setting. The first unknown key
    // in the text's order is reported: "nam" in the first map gives "maps[0].nam" and the allowed
    // names.
    static void OnlyKeys(const Json& object, const std::string& where,
                         std::initializer_list<std::string_view> keys) {
        for (const auto& [key, value] : object.items()) {
            (void)value;
            if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
                std::string allowed;
                for (std::string_view k : keys)
                    allowed += (allowed.empty() ? "" : ", ") + std::string(k);
                Fail(where + "." + key, fmt::format("unknown key (allowed: {})", allowed));
            }
        }
    }

    static const Json& Object(const Json& value, const std::string& where) {
        if (!value.is_object())
            Fail(where, "expected an object");
        return value;
    }

    // Gives null for an absent optional array, so callers can skip it with one `if`; a value of
    // another type fails even when optional. The pointer leads into `object` and must not outlive
    // it.
    static const Json* Array(const Json& object, const char* key, const std::string& where,
                             bool required) {
        auto it = object.find(key);
        if (it == object.end()) {
            if (required)
                Fail(where + "." + key, "missing");
            return nullptr;
        }
        if (!it->is_array())
            Fail(where + "." + key, "expected an array");
        return &*it;
    }

    // An absent optional text and an explicit "" both come back empty, and callers treat them
    // alike. `required` asks only for presence, which is why map and action names are tested for
    // emptiness separately.
    static std::string Text(const Json& object, const char* key, const std::string& where,
                            bool required) {
        auto it = object.find(key);
        if (it == object.end()) {
            if (required)
                Fail(where + "." + key, "missing");
            return {};
        }
        if (!it->is_string())
            Fail(where + "." + key, "expected a text");
        return it->get<std::string>();
    }

    static bool Flag(const Json& object, const char* key, const std::string& where) {
        auto it = object.find(key);
        if (it == object.end())
            return false;
        if (!it->is_boolean())
            Fail(where + "." + key, "expected true or false");
        return it->get<bool>();
    }

    // Empty text means no interaction. Action turns the nullopt into Interaction::None, while a
    // binding keeps the optional as it is.
    static std::optional<Interaction> ParseInteraction(const std::string& text,
                                                       const std::string& where) {
        if (text.empty())
            return std::nullopt;
        if (text == "press")
            return Interaction::Press;
        if (text == "tap")
            return Interaction::Tap;
        Fail(where, fmt::format("unknown interaction \"{}\" (allowed: \"\", press, tap)", text));
    }

    static ControlPath Path(const std::string& text, const std::string& where) {
        if (auto path = ParseControlPath(text))
            return *path;
        // Reached only after parsing has failed, to choose the more helpful message: the list of
        // devices, or the controls of a device that was recognised.
        const auto slash = text.find('/');
        // Without a slash, `npos` makes substr return the whole text, so a bare "mouse" counts as
        // a known device. The separate slash test below still sends it to the device message.
        const auto kind = ParseDeviceKind(text.substr(0, slash));
        if (!kind || slash == std::string::npos)
            Fail(where, fmt::format("unknown control path \"{}\" (devices: keyboard, mouse, "
                                    "gamepad, joystick)",
                                    text));
        Fail(where, fmt::format("unknown control path \"{}\" (controls of {}: {})", text,
                                DeviceKindName(*kind), ControlNamesText(*kind)));
    }

    static void Action(ActionSet& set, ActionMap& map, const Json& value, const std::string& at,
                       std::set<std::string>& names, std::set<std::string>& ids) {
        Object(value, at);
        OnlyKeys(value, at, {"name", "id", "kind", "type", "interaction", "initialCheck"});
        const std::string name = Text(value, "name", at, true);
        if (name.empty())
            Fail(at + ".name", "empty");
        // The map name is part of the key, so two maps can each have a "jump" while one map cannot
        // have it twice.
        if (!names.insert(map.Name() + "/" + name).second)
            Fail(at + ".name", fmt::format("action \"{}\" appears twice", name));
        const std::string id = Text(value, "id", at, false);
        // Maps, actions and bindings draw on the same `ids`, so an action cannot reuse a map's id
        // either. Empty ids are not entered, so several entries can go without one.
        if (!id.empty() && !ids.insert(id).second)
            Fail(at + ".id", fmt::format("id \"{}\" appears twice", id));
        const std::string kindText = Text(value, "kind", at, true);
        ActionKind kind;
        if (kindText == "value")
            kind = ActionKind::Value;
        else if (kindText == "button")
            kind = ActionKind::Button;
        else
            Fail(at + ".kind",
                 fmt::format("unknown kind \"{}\" (allowed: value, button)", kindText));
        // An omitted type follows from the kind: a button action gets "button", a value action
        // gets "any".
        std::string typeText = Text(value, "type", at, false);
        if (typeText.empty())
            typeText = kind == ActionKind::Button ? "button" : "any";
        ValueType type;
        if (typeText == "vector2")
            type = ValueType::Vector2;
        else if (typeText == "axis")
            type = ValueType::Axis;
        else if (typeText == "button")
            type = ValueType::Button;
        else if (typeText == "any")
            type = ValueType::Any;
        else
            Fail(
                at + ".type",
                fmt::format("unknown type \"{}\" (allowed: vector2, axis, button, any)", typeText));
        const auto interaction =
            ParseInteraction(Text(value, "interaction", at, false), at + ".interaction");
        const bool initialCheck = Flag(value, "initialCheck", at);
        auto action = std::make_unique<InputAction>(
            map, name, id, kind, type, interaction.value_or(Interaction::None), initialCheck);
        // Map and set keep plain pointers, while `owned_` holds the action itself. The pointers
        // must be taken before the move, which leaves `action` null.
        map.actions_.push_back(action.get());
        set.actions_.push_back(action.get());
        set.owned_.push_back(std::move(action));
    }

    static void Binding(ActionMap& map, const Json& value, const std::string& at,
                        std::set<std::string>& ids) {
        Object(value, at);
        OnlyKeys(value, at, {"id", "action", "path", "composite", "name", "parts", "interaction"});
        InputBinding b;
        b.id = Text(value, "id", at, false);
        if (!b.id.empty() && !ids.insert(b.id).second)
            Fail(at + ".id", fmt::format("id \"{}\" appears twice", b.id));
        b.action = Text(value, "action", at, true);
        // Searches this map alone, so an action that exists only in another map is reported as
        // missing.
        InputAction* action = map.FindAction(b.action);
        if (!action)
            Fail(at + ".action", fmt::format("binds \"{}\", which is no action of map \"{}\"",
                                             b.action, map.Name()));
        b.interaction =
            ParseInteraction(Text(value, "interaction", at, false), at + ".interaction");
        b.composite = Text(value, "composite", at, false);
        b.name = Text(value, "name", at, false);
        // The `composite` text decides the form: empty means one `path`, "dpad2d" means four
        // `parts`. Each form refuses the other's key, so a binding cannot describe both at once.
        if (b.composite.empty()) {
            if (value.contains("parts"))
                Fail(at + ".parts", "parts belong to a composite");
            b.path = Text(value, "path", at, true);
            b.control = Path(b.path, at + ".path");
        } else {
            if (b.composite != "dpad2d")
                Fail(at + ".composite",
                     fmt::format("unknown composite \"{}\" (allowed: dpad2d)", b.composite));
            if (value.contains("path"))
                Fail(at + ".path", "a composite takes parts, not a path");
            auto parts = value.find("parts");
            if (parts == value.end())
                Fail(at + ".parts", "missing");
            const std::string partsAt = at + ".parts";
            Object(*parts, partsAt);
            OnlyKeys(*parts, partsAt, {"up", "down", "left", "right"});
            const char* names[4] = {"up", "down", "left", "right"};
            // The order of `names` fixes the slots: index 2 is left in both `parts` and
            // `partControls`, whatever order the JSON uses. All four directions are required, and
            // a 2D control is refused because each part covers a single direction.
            for (int p = 0; p < 4; ++p) {
                b.parts[p] = Text(*parts, names[p], partsAt, true);
                b.partControls[p] = Path(b.parts[p], partsAt + "." + names[p]);
                if (b.partControls[p].Type() == ControlType::Vector2)
                    Fail(partsAt + "." + names[p],
                         fmt::format("\"{}\" is a 2D control, not a button", b.parts[p]));
            }
        }
        // The action holds the binding itself; the map's list only points at it and is filled
        // later by ListBindings.
        action->AddBinding(std::move(b));
    }

    static void Map(ActionSet& set, const Json& value, const std::string& at,
                    std::set<std::string>& mapNames, std::set<std::string>& actionNames,
                    std::set<std::string>& ids) {
        Object(value, at);
        OnlyKeys(value, at, {"name", "id", "actions", "bindings"});
        const std::string name = Text(value, "name", at, true);
        if (name.empty())
            Fail(at + ".name", "empty");
        if (!mapNames.insert(name).second)
            Fail(at + ".name", fmt::format("map \"{}\" appears twice", name));
        const std::string id = Text(value, "id", at, false);
        if (!id.empty() && !ids.insert(id).second)
            Fail(at + ".id", fmt::format("id \"{}\" appears twice", id));
        auto map = std::make_unique<ActionMap>(set, name, id);
        // Refers to the heap object, not to the unique_ptr, so it stays valid after the move and
        // when `maps_` grows.
        ActionMap& m = *map;
        set.maps_.push_back(std::move(map));
        if (const Json* actions = Array(value, "actions", at, false))
            for (std::size_t i = 0; i < actions->size(); ++i)
                Action(set, m, (*actions)[i], fmt::format("{}.actions[{}]", at, i), actionNames,
                       ids);
        if (const Json* bindings = Array(value, "bindings", at, false))
            for (std::size_t i = 0; i < bindings->size(); ++i)
                Binding(m, (*bindings)[i], fmt::format("{}.bindings[{}]", at, i), ids);
    }

    // The map's binding list in the description's order, once every action's list is final.
    static void ListBindings(ActionMap& map, const Json& value) {
        const Json* bindings = value.contains("bindings") ? &value["bindings"] : nullptr;
        if (!bindings)
            return;
        // Counts how many bindings of each action have been listed, starting from 0 on first use.
        // For bindings to jump, move, jump the map receives jump's first, move's first, then
        // jump's second.
        std::map<const InputAction*, std::size_t> next;
        for (const Json& b : *bindings) {
            // Needs no checks of its own: Binding has already required this text and found the
            // action in the same map.
            InputAction* action = map.FindAction(b["action"].get<std::string>());
            // Stores addresses of elements in the action's own list, so adding to that list
            // afterwards could leave them pointing at the wrong place.
            map.bindings_.push_back(&action->bindings_[next[action]++]);
        }
    }

    static std::string LineAndColumn(std::string_view text, std::size_t byte) {
        int line = 1, column = 1;
        for (std::size_t i = 0; i + 1 < byte && i < text.size(); ++i) {
            if (text[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        return fmt::format("line {}, column {}", line, column);
    }

    static std::unique_ptr<ActionSet> Build(std::string_view json, InputSystem& system) {
        Json root;
        try {
            root = Json::parse(json.begin(), json.end());
        } catch (const Json::parse_error& e) {
            std::string what = e.what();
            // Keeps what follows the last ": " in the library's message, since Fail already puts
            // the line and column in front.
            if (auto colon = what.rfind(": "); colon != std::string::npos)
                what = what.substr(colon + 2);
            Fail(LineAndColumn(json, e.byte), "not JSON: " + what);
        }
        const std::string at = "(top)";
        Object(root, at);
        OnlyKeys(root, at, {"name", "maps", "schemes"});
        auto set = std::make_unique<ActionSet>(system, Text(root, "name", at, false));
        // Declared outside the loop so that duplicates are found across all maps, not just within
        // one.
        std::set<std::string> mapNames, actionNames, ids;
        const Json* maps = Array(root, "maps", at, true);
        for (std::size_t i = 0; i < maps->size(); ++i)
            Map(*set, (*maps)[i], fmt::format("maps[{}]", i), mapNames, actionNames, ids);
        // Map appends one entry per element of the array, so index i pairs a finished map with the
        // JSON it came from.
        for (std::size_t i = 0; i < maps->size(); ++i)
            ListBindings(*set->maps_[i], (*maps)[i]);
        if (const Json* schemes = Array(root, "schemes", at, false))
            for (std::size_t i = 0; i < schemes->size(); ++i) {
                const std::string where = fmt::format("schemes[{}]", i);
                Object((*schemes)[i], where);
                OnlyKeys((*schemes)[i], where, {"name"});
                set->schemes_.push_back(Text((*schemes)[i], "name", where, true));
            }
        return set;
    }
};

std::unique_ptr<ActionSet> ActionSet::FromJson(std::string_view json, InputSystem& system) {
    return ActionSetBuilder::Build(json, system);
}

}  // namespace eng::input

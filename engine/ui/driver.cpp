#include "engine/ui/driver.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "engine/core/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/events.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace eng::ui {

namespace {
struct Segment {
    std::string name;
    int index = 0;
};

std::vector<Segment> SplitPath(std::string_view path) {
    std::vector<Segment> out;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        std::string_view part = path.substr(
            start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        Segment s{std::string(part), 0};
        if (!part.empty() && part.back() == ']') {
            std::size_t open = part.rfind('[');
            int n = 0;
            auto digits = part.substr(open + 1, part.size() - open - 2);
            if (open != std::string_view::npos && !digits.empty() &&
                std::from_chars(digits.data(), digits.data() + digits.size(), n).ec ==
                    std::errc()) {
                s.name = std::string(part.substr(0, open));
                s.index = n;
            }
        }
        out.push_back(std::move(s));
        if (slash == std::string_view::npos)
            break;
        start = slash + 1;
    }
    return out;
}

template <typename T>
T& Need(GameObject& o, std::string_view path, const char* kind) {
    if (auto* c = o.GetComponent<T>())
        return *c;
    throw DriverError(fmt::format("\"{}\" has no {}", path, kind));
}

// The canvas camera used to convert an object's points to the screen.
Camera* EventCameraOf(GameObject& o) {
    Canvas* root = nullptr;
    for (Transform* t = &o.GetTransform(); t; t = t->Parent())
        if (auto* c = t->GetObject().GetComponent<Canvas>())
            root = c;
    return root ? root->EventCamera() : nullptr;
}

bool IsUnder(const GameObject& o, const GameObject& ancestor) {
    return &o == &ancestor || o.GetTransform().IsChildOf(ancestor.GetTransform());
}
}  // namespace

GameObject* Driver::Find(std::string_view path) const {
    auto segs = SplitPath(path);
    if (segs.empty() || segs[0].name.empty())
        return nullptr;
    GameObject* cur = nullptr;
    int seen = 0;
    for (Scene* s : engine_.World().LoadedScenes()) {
        for (GameObject* root : s->Roots()) {
            if (root->Name() == segs[0].name && !root->IsPendingDestroy() &&
                seen++ == segs[0].index) {
                cur = root;
                break;
            }
        }
        if (cur)
            break;
    }
    for (std::size_t i = 1; cur && i < segs.size(); ++i) {
        GameObject* next = nullptr;
        int n = 0;
        for (Transform* child : cur->GetTransform().Children()) {
            if (child->GetObject().Name() == segs[i].name && n++ == segs[i].index) {
                next = &child->GetObject();
                break;
            }
        }
        cur = next;
    }
    return cur;
}

GameObject& Driver::Require(std::string_view path) const {
    if (GameObject* o = Find(path))
        return *o;
    throw DriverError(fmt::format("no object at path \"{}\"", path));
}

std::string Driver::PathOf(const GameObject& object) {
    std::vector<std::string> parts;
    for (const Transform* t = &object.GetTransform(); t; t = t->Parent()) {
        const Transform* parent = t->Parent();
        const std::string& name = t->GetObject().Name();
        int index = 0;
        if (parent) {
            for (Transform* sib : parent->Children()) {
                if (sib == t)
                    break;
                if (sib->GetObject().Name() == name)
                    ++index;
            }
        }
        parts.push_back(index > 0 ? fmt::format("{}[{}]", name, index) : name);
    }
    std::string out;
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        if (!out.empty())
            out += '/';
        out += *it;
    }
    return out;
}

glm::vec2 Driver::ScreenPointOf(GameObject& object, std::optional<glm::vec2> localPoint) const {
    RectBox& box = BoxOf(object);
    glm::vec2 local = localPoint ? *localPoint : box.LocalRect().Center();
    glm::vec3 world = object.GetTransform().TransformPoint({local.x, local.y, 0.f});
    return WorldToScreenPoint(EventCameraOf(object), world);
}

void Driver::Click(std::string_view path, std::optional<glm::vec2> localPoint) {
    GameObject& target = Require(path);
    glm::vec2 p = ScreenPointOf(target, localPoint);
    PointerInput& input = PointerInput::Instance();
    input.Down(p);
    GameObject* hit = input.LastPressHit();
    input.Up(p);
    if (!hit)
        throw DriverError(fmt::format("click on \"{}\" hit nothing", path));
    if (!IsUnder(*hit, target) && !IsUnder(target, *hit))
        throw DriverError(fmt::format("click on \"{}\" was blocked by \"{}\"", path, PathOf(*hit)));
}

void Driver::LongPress(std::string_view path, double seconds) {
    GameObject& target = Require(path);
    glm::vec2 p = ScreenPointOf(target);
    PointerInput::Instance().Down(p);
    double until = engine_.Clock().UnscaledTime() + seconds;
    while (engine_.Clock().UnscaledTime() < until && !engine_.IsQuitRequested())
        engine_.Step();
    PointerInput::Instance().Up(p);
}

void Driver::Drag(std::string_view path, glm::vec2 delta, int steps) {
    GameObject& target = Require(path);
    glm::vec2 from = ScreenPointOf(target);
    PointerInput& input = PointerInput::Instance();
    steps = std::max(steps, 1);
    input.Down(from);
    for (int i = 1; i <= steps; ++i) {
        engine_.Step();
        input.Move(from + delta * (static_cast<float>(i) / steps));
    }
    input.Up(from + delta);
}

void Driver::DragTo(std::string_view from, std::string_view to, int steps) {
    glm::vec2 a = ScreenPointOf(Require(from));
    glm::vec2 b = ScreenPointOf(Require(to));
    Drag(from, b - a, steps);
}

void Driver::PointerDown(glm::vec2 screen, int pointerId) {
    PointerInput::Instance().Down(screen, pointerId);
}
void Driver::PointerMove(glm::vec2 screen, int pointerId) {
    PointerInput::Instance().Move(screen, pointerId);
}
void Driver::PointerUp(glm::vec2 screen, int pointerId) {
    PointerInput::Instance().Up(screen, pointerId);
}

GameObject& Driver::PressAt(std::string_view path, int pointerId, glm::vec2 screenOffset) {
    GameObject& target = Require(path);
    const glm::vec2 p = ScreenPointOf(target) + screenOffset;
    PointerInput& input = PointerInput::Instance();
    input.Down(p, pointerId);
    GameObject* hit = input.PressHit(pointerId);
    if (!hit || (!IsUnder(*hit, target) && !IsUnder(target, *hit))) {
        input.Up(p, pointerId);
        if (!hit)
            throw DriverError(fmt::format("press on \"{}\" hit nothing", path));
        throw DriverError(fmt::format("press on \"{}\" was blocked by \"{}\"", path, PathOf(*hit)));
    }
    return *hit;
}

void Driver::Type(std::string_view path, std::string_view text) {
    auto& field = Need<InputField>(Require(path), path, "input field");
    if (!field.IsFocused())
        Click(path);
    if (!field.IsFocused())
        throw DriverError(fmt::format("input field \"{}\" did not take the focus", path));
    field.Type(text);
}

void Driver::Submit(std::string_view path) {
    Need<InputField>(Require(path), path, "input field").Submit();
}

void Driver::Clear(std::string_view path) {
    Need<InputField>(Require(path), path, "input field").SetText("");
}

std::string Driver::Text(std::string_view path) const {
    GameObject& o = Require(path);
    if (auto* l = o.GetComponent<Label>())
        return l->Text();
    if (auto* f = o.GetComponent<InputField>())
        return f->Text();
    if (auto* l = o.GetComponentInChildren<Label>(true))
        return l->Text();
    throw DriverError(fmt::format("\"{}\" has no text", path));
}

bool Driver::IsShown(const GameObject& o) const {
    return o.ActiveInHierarchy() && !o.IsPendingDestroy() && GroupAlpha(o) > 0.f;
}

bool Driver::Shown(std::string_view path) const {
    GameObject* o = Find(path);
    return o && IsShown(*o);
}

bool Driver::Interactable(std::string_view path) const {
    return Need<Selectable>(Require(path), path, "control").IsInteractableNow();
}

bool Driver::Enabled(std::string_view path) const {
    GameObject& o = Require(path);
    if (auto* c = o.GetComponent<Selectable>())
        return c->Enabled();
    return Need<Graphic>(o, path, "graphic").Enabled();
}

std::string Driver::SpriteName(std::string_view path) const {
    return Need<Image>(Require(path), path, "image").SpriteName();
}

Color Driver::GetColor(std::string_view path) const {
    return Need<Graphic>(Require(path), path, "graphic").GetColor();
}

float Driver::FillAmount(std::string_view path) const {
    return Need<Image>(Require(path), path, "image").FillAmount();
}

bool Driver::ToggleState(std::string_view path) const {
    return Need<Toggle>(Require(path), path, "toggle").IsOn();
}

float Driver::SliderValue(std::string_view path) const {
    return Need<Slider>(Require(path), path, "slider").Value();
}

Rect Driver::ScreenRect(std::string_view path) const {
    GameObject& o = Require(path);
    Camera* cam = EventCameraOf(o);
    glm::vec2 lo(1e30f), hi(-1e30f);
    for (const auto& c : BoxOf(o).WorldCorners()) {
        glm::vec2 s = WorldToScreenPoint(cam, c);
        lo = glm::min(lo, s);
        hi = glm::max(hi, s);
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

std::uint64_t Driver::TextureId(std::string_view path) const {
    GameObject& o = Require(path);
    if (auto* r = o.GetComponent<RawImage>())
        return r->GetTexture() ? r->GetTexture()->Id() : 0;
    auto& img = Need<Image>(o, path, "image or raw image");
    return img.GetSprite() && img.GetSprite()->texture ? img.GetSprite()->texture->Id() : 0;
}

std::string Driver::Dump() const {
    std::string out;
    std::function<void(GameObject&, int)> visit = [&](GameObject& o, int depth) {
        if (!IsShown(o))
            return;
        std::string path = PathOf(o);
        out += std::string(depth * 2, ' ') + path.substr(path.rfind('/') + 1);
        if (auto* box = o.GetComponent<RectBox>()) {
            Rect r = ScreenRect(path);
            out += fmt::format(" [{:.0f},{:.0f} {:.0f}x{:.0f}]", r.x, r.y, r.width, r.height);
            (void)box;
        }
        if (auto* l = o.GetComponent<Label>())
            out += fmt::format(" text=\"{}\"", l->Text());
        if (auto* i = o.GetComponent<Image>(); i && i->GetSprite())
            out += fmt::format(" sprite={}", i->SpriteName());
        out += '\n';
        for (Transform* c : o.GetTransform().Children())
            visit(c->GetObject(), depth + 1);
    };
    for (Scene* s : engine_.World().LoadedScenes())
        for (GameObject* root : s->Roots())
            visit(*root, 0);
    return out;
}

void Driver::Step(int frames) {
    engine_.Step(frames);
}

// Script -------------------------------------------------------------------------------------

namespace {
std::vector<std::string> Words(std::string_view line) {
    std::vector<std::string> out;
    std::istringstream in{std::string(line)};
    std::string w;
    while (in >> w)
        out.push_back(w);
    return out;
}

// The text after the first n words of a line, trimmed.
std::string RestAfter(std::string_view line, int n) {
    std::size_t i = 0;
    for (int k = 0; k < n; ++k) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i])))
            ++i;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])))
            ++i;
    }
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i])))
        ++i;
    std::size_t end = line.size();
    while (end > i && std::isspace(static_cast<unsigned char>(line[end - 1])))
        --end;
    return std::string(line.substr(i, end - i));
}

float Number(const std::string& s, const char* what) {
    try {
        std::size_t used = 0;
        float v = std::stof(s, &used);
        if (used != s.size() || !std::isfinite(v))
            throw std::invalid_argument(s);
        return v;
    } catch (const std::exception&) {
        throw DriverError(fmt::format("bad {} \"{}\"", what, s));
    }
}

// A wait's limit: seconds, with or without a trailing "s" ("10" or "10s").
double Seconds(const std::string& s) {
    const bool suffixed = s.size() > 1 && s.back() == 's';
    return Number(suffixed ? s.substr(0, s.size() - 1) : s, "timeout");
}

void NeedArgs(const std::vector<std::string>& args, std::size_t min, std::size_t max,
              const char* usage) {
    if (args.size() < min || args.size() > max)
        throw DriverError(fmt::format("usage: {}", usage));
}
}  // namespace

Script::Script(Driver& driver) : driver_(driver) {
    out_ = [](const std::string& line) { fmt::print("{}\n", line); };
    auto waitFor = [](Driver& d, const std::vector<std::string>& a, bool shown) {
        NeedArgs(a, 1, 2, shown ? "wait-shown PATH [TIMEOUT]" : "wait-hidden PATH [TIMEOUT]");
        double timeout = a.size() > 1 ? Seconds(a[1]) : 5.0;
        Engine* e = Engine::Current();
        double until = e->Clock().UnscaledTime() + timeout;
        while (d.Shown(a[0]) != shown) {
            if (e->Clock().UnscaledTime() >= until)
                throw DriverError(fmt::format("timeout after {:g}s: expected \"{}\" {}, actual {}",
                                              timeout, a[0], shown ? "shown" : "hidden",
                                              shown ? "hidden" : "shown"));
            d.Step();
        }
    };
    verbs_["click"] = [](Driver& d, const std::vector<std::string>& a) {
        NeedArgs(a, 1, 1, "click PATH");
        d.Click(a[0]);
    };
    verbs_["click-if-shown"] = [](Driver& d, const std::vector<std::string>& a) {
        NeedArgs(a, 1, 1, "click-if-shown PATH");
        if (d.Shown(a[0]))
            d.Click(a[0]);
    };
    verbs_["drag"] = [](Driver& d, const std::vector<std::string>& a) {
        NeedArgs(a, 3, 4, "drag PATH DX DY [STEPS]");
        int steps = a.size() > 3 ? static_cast<int>(Number(a[3], "step count")) : 5;
        if (steps < 1)
            throw DriverError(fmt::format("bad step count \"{}\"", a[3]));
        d.Drag(a[0], {Number(a[1], "DX"), Number(a[2], "DY")}, steps);
    };
    verbs_["clear"] = [](Driver& d, const std::vector<std::string>& a) {
        NeedArgs(a, 1, 1, "clear PATH");
        d.Clear(a[0]);
    };
    verbs_["submit"] = [](Driver& d, const std::vector<std::string>& a) {
        NeedArgs(a, 1, 1, "submit PATH");
        d.Submit(a[0]);
    };
    verbs_["wait"] = [](Driver& d, const std::vector<std::string>& a) {
        NeedArgs(a, 1, 1, "wait N | wait SECONDSs");
        const std::string& w = a[0];
        if (!w.empty() && w.back() == 's') {
            float seconds = Number(w.substr(0, w.size() - 1), "duration");
            Engine* e = Engine::Current();
            double until = e->Clock().Time() + seconds;
            while (e->Clock().Time() < until && !e->IsQuitRequested())
                d.Step();
        } else {
            float frames = Number(w, "frame count");
            if (frames < 0 || frames != std::floor(frames))
                throw DriverError(fmt::format("bad frame count \"{}\"", w));
            d.Step(static_cast<int>(frames));
        }
    };
    verbs_["wait-shown"] = [waitFor](Driver& d, const std::vector<std::string>& a) {
        waitFor(d, a, true);
    };
    verbs_["wait-hidden"] = [waitFor](Driver& d, const std::vector<std::string>& a) {
        waitFor(d, a, false);
    };
    verbs_["expect-shown"] = [](Driver& d, const std::vector<std::string>& a) {
        NeedArgs(a, 1, 1, "expect-shown PATH");
        if (!d.Shown(a[0]))
            throw DriverError(
                fmt::format("expected \"{}\" shown, actual hidden\n{}", a[0], d.Dump()));
    };
}

void Script::RegisterVerb(std::string name, Verb verb) {
    verbs_[std::move(name)] = std::move(verb);
}

void Script::Print(const std::string& line) {
    if (out_)
        out_(line);
}

int Script::Run(std::string_view text, std::string_view fileName) {
    file_ = std::string(fileName);
    error_.clear();
    quit_ = false;
    int lineNo = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t nl = text.find('\n', start);
        std::string_view line =
            text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        start = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
        ++lineNo;
        if (auto hash = line.find('#'); hash != std::string_view::npos)
            line = line.substr(0, hash);
        auto words = Words(line);
        if (words.empty())
            continue;
        const std::string& verb = words[0];
        try {
            if (verb == "quit") {
                Print("script: quit");
                quit_ = true;
                if (Engine* e = Engine::Current())
                    e->RequestQuit();
                return 0;
            }
            if (verb == "type" || verb == "expect-text") {
                if (words.size() < 2)
                    throw DriverError(fmt::format("usage: {} PATH TEXT", verb));
                std::string rest = RestAfter(line, 2);
                if (verb == "type") {
                    driver_.Type(words[1], rest);
                    Print(fmt::format("script: typed \"{}\" into {}", rest, words[1]));
                } else {
                    std::string actual = driver_.Text(words[1]);
                    if (actual != rest)
                        throw DriverError(
                            fmt::format("expected text \"{}\", actual \"{}\"", rest, actual));
                    Print(fmt::format("script: text of {} is \"{}\"", words[1], rest));
                }
                continue;
            }
            auto it = verbs_.find(verb);
            if (it == verbs_.end())
                throw DriverError(fmt::format("unknown verb \"{}\"", verb));
            std::vector<std::string> args(words.begin() + 1, words.end());
            // Said before the verb runs: the click may hide what it clicked.
            const bool clickIfShown = verb == "click-if-shown" && args.size() == 1;
            const bool wasShown = clickIfShown && driver_.Shown(args[0]);
            it->second(driver_, args);
            if (verb == "click" || wasShown)
                Print(fmt::format("script: clicked {}", args[0]));
            else if (verb == "clear")
                Print(fmt::format("script: cleared {}", args[0]));
            else if (clickIfShown)
                Print(fmt::format("script: {} not shown, not clicked", args[0]));
            else
                Print(fmt::format("script: {}", RestAfter(line, 0)));
        } catch (const std::exception& e) {
            error_ = fmt::format("{}:{}: {}", fileName, lineNo, e.what());
            return 1;
        }
    }
    return 0;
}

int Script::RunFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error_ = fmt::format("{}: cannot read the script", path);
        return 1;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return Run(ss.str(), path);
}

}  // namespace eng::ui

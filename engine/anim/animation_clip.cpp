/*
 * Parses a clip file into an AnimationClip, checking as it reads. The length is read first because
 * the event times are tested against it; the events are sorted once they are all in. A failed
 * check throws a Refusal that ends the parse, and the catch at the bottom turns it into the error
 * text and an empty result, so a caller never sees a half-filled clip.
 */
#include "engine/anim/animation_clip.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/anim/anim_json.h"
#include "engine/anim/curve_fields.h"

namespace eng {

namespace {
// One table serves both directions, name to property when parsing and property to name in
// messages. A new property needs a row here, and its name added to the text of the unknown
// property refusal.
struct PropertyName {
    const char* name;
    AnimatedProperty property;
};
constexpr PropertyName kProperties[] = {
    {"scale", AnimatedProperty::Scale},         {"scaleX", AnimatedProperty::ScaleX},
    {"scaleY", AnimatedProperty::ScaleY},       {"scaleZ", AnimatedProperty::ScaleZ},
    {"rotationZ", AnimatedProperty::RotationZ}, {"anchoredX", AnimatedProperty::AnchoredX},
    {"anchoredY", AnimatedProperty::AnchoredY}, {"alpha", AnimatedProperty::Alpha},
};
}  // namespace

const char* AnimatedPropertyName(AnimatedProperty property) {
    for (const auto& p : kProperties)
        if (p.property == property)
            return p.name;
    // Reached only for a value without a row in the table.
    return "?";
}

std::optional<AnimationClip> AnimationClipFromJson(std::string_view text, const std::string& source,
                                                   std::string* error) {
    using namespace anim_json;
    try {
        const OrderedJson root = Parse(text);
        CheckObject(root, "", {"length", "loop", "events", "tracks"});
        AnimationClip clip;
        clip.length = ReadDouble(root, "length", "");
        // The animator divides by the clip's length and wraps loop time with it, so zero must not
        // get through.
        if (!(clip.length > 0.0))
            Refuse("/length", fmt::format("{} is not above 0", clip.length));
        clip.loop = ReadBool(root, "loop", "", false);
        if (const OrderedJson* events = FindArray(root, "events", "")) {
            for (std::size_t i = 0; i < events->size(); ++i) {
                const std::string at = fmt::format("/events/{}", i);
                const OrderedJson& e = (*events)[i];
                CheckObject(e, at, {"time", "function", "argument"});
                AnimationEvent event;
                event.time = ReadDouble(e, "time", at);
                // Both ends are allowed. With a length of 0.6, a second event at 0.7 is refused at
                // "/events/1/time", while one at exactly 0.6 is kept.
                if (event.time < 0.0 || event.time > clip.length)
                    Refuse(at + "/time", fmt::format("{} s lies outside the clip (0 to {} s)",
                                                     event.time, clip.length));
                event.functionName = ReadString(e, "function", at);
                // The argument may be absent or empty, unlike the function name, which must have
                // text.
                event.stringParameter = ReadString(e, "argument", at, "", false);
                clip.events.push_back(std::move(event));
            }
        }
        if (const OrderedJson* tracks = FindArray(root, "tracks", "")) {
            for (std::size_t i = 0; i < tracks->size(); ++i) {
                const std::string at = fmt::format("/tracks/{}", i);
                const OrderedJson& t = (*tracks)[i];
                CheckObject(t, at, {"path", "property", "curve"});
                PropertyTrack track;
                // An empty path is valid and means the animator's own object, hence no refusal of
                // empty text.
                track.path = ReadString(t, "path", at, "", false);
                const std::string property = ReadString(t, "property", at);
                bool known = false;
                for (const auto& p : kProperties) {
                    if (property == p.name) {
                        track.property = p.property;
                        known = true;
                    }
                }
                if (!known)
                    Refuse(at + "/property",
                           fmt::format("unknown property \"{}\" (scale, scaleX, scaleY, scaleZ, "
                                       "rotationZ, anchoredX, anchoredY, alpha)",
                                       property));
                const OrderedJson* curve = Find(t, "curve");
                if (curve == nullptr)
                    Refuse(at + "/curve", "missing");
                std::string why;
                // The curve parser reports its reason as plain text; it is given the track's
                // pointer here so that it reads like the other refusals.
                if (!CurveFromJson(*curve, &track.curve, &why))
                    Refuse(at + "/curve", why);
                clip.tracks.push_back(std::move(track));
            }
        }
        // The animator queues events in list order, so this order is also the order of sending
        // within one pass over the clip. The stable sort keeps two events at the same time as the
        // file has them.
        std::stable_sort(
            clip.events.begin(), clip.events.end(),
            [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
        return clip;
    } catch (const Refusal& r) {
        // A caller that passes no error string still gets the empty result.
        if (error != nullptr)
            *error = fmt::format("{}: {}: {}", source, r.pointer, r.what);
        return std::nullopt;
    }
}

}  // namespace eng

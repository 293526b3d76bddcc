/*
 * Turns JSON sound recipes into mono 16-bit WAV bytes and the template text that plays them.
 * ParseRecipes checks a document and fills in defaults, Render synthesises one clip per variant,
 * and WavBytes and TemplateText serialise a clip. The synthesis divides by rate, tempo, attack and
 * decay without testing them, relying on the ranges ParseRecipes enforces. Noise comes from the
 * recipe's seed alone, so rendering the same recipe again repeats it.
 */
#include "soundgen.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <set>
#include <stdexcept>

namespace soundgen {

namespace {

using nlohmann::json;

// Never returns, so callers go on to use a value right after its check. The field is a path into
// the document, such as "/sounds/0/freq".
[[noreturn]] void Fail(const std::string& field, const std::string& what) {
    throw RecipeError{field, what};
}

// A missing key gives the fallback, which is not range-checked; a key that is present but null is
// refused as not a number. Both limits are allowed values.
double Number(const json& o, const std::string& key, const std::string& at, double fallback,
              double min, double max) {
    auto it = o.find(key);
    if (it == o.end())
        return fallback;
    if (!it->is_number())
        Fail(at + "/" + key, "not a number");
    double v = it->get<double>();
    // The finite test is needed beside the comparisons, since NaN is neither below the minimum nor
    // above the maximum.
    if (!std::isfinite(v) || v < min || v > max)
        Fail(at + "/" + key, "outside " + std::to_string(min) + " to " + std::to_string(max));
    return v;
}

std::string Text(const json& o, const std::string& key, const std::string& at,
                 const std::string& fallback, const std::set<std::string>& allowed) {
    auto it = o.find(key);
    if (it == o.end())
        return fallback;
    if (!it->is_string() || !allowed.contains(it->get<std::string>()))
        Fail(at + "/" + key, "not one of the allowed words");
    return it->get<std::string>();
}

// A missing key gives an empty list. Each name goes through NoteFrequency just for its exception,
// so RenderOne can convert the names later without meeting a bad one; errors name the entry, as in
// "/sounds/0/notes/2".
std::vector<std::string> Notes(const json& o, const std::string& key, const std::string& at) {
    std::vector<std::string> out;
    auto it = o.find(key);
    if (it == o.end())
        return out;
    if (!it->is_array())
        Fail(at + "/" + key, "not a list of notes");
    for (std::size_t i = 0; i < it->size(); ++i) {
        const auto& n = (*it)[i];
        const std::string field = at + "/" + key + "/" + std::to_string(i);
        if (!n.is_string())
            Fail(field, "not a note name");
        try {
            NoteFrequency(n.get<std::string>());
        } catch (const std::invalid_argument&) {
            Fail(field, "not a note name (\"A4\", \"C#5\" or \"-\")");
        }
        out.push_back(n.get<std::string>());
    }
    return out;
}

// A small deterministic generator (xorshift32): the same seed gives the same noise everywhere.
struct Noise {
    std::uint32_t state;
    // Zero must be replaced: shifts and xors of zero stay zero, and the noise would be a constant.
    explicit Noise(std::uint32_t seed) : state(seed == 0 ? 0x9E3779B9u : seed) {}
    double Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // The state is never 0 and at most 2^32 - 1, so the result lies strictly between -1 and 1.
        return double(state) / 2147483648.0 - 1.0;
    }
};

// Phase counts cycles, not radians, and only its fraction matters. Phase 2.25 gives t = 0.25:
// square 1, triangle 0, saw -0.5, sine 1. Any other name gives a sine.
double Wave(const std::string& wave, double phase) {
    const double t = phase - std::floor(phase);
    if (wave == "square")
        return t < 0.5 ? 1.0 : -1.0;
    if (wave == "triangle")
        return t < 0.5 ? 4.0 * t - 1.0 : 3.0 - 4.0 * t;
    if (wave == "saw")
        return 2.0 * t - 1.0;
    return std::sin(2.0 * std::numbers::pi * t);
}

// ADSR gain at time t of a sound lasting `length` seconds; 0 at both ends.
double Adsr(const Envelope& e, double t, double length) {
    if (t < 0 || t >= length)
        return 0;
    // A release longer than the sound starts at 0 and is already partly through: 0.4 s on a 0.2 s
    // sound begins with the factor 0.5.
    const double releaseAt = std::max(0.0, length - e.release);
    double g;
    // With attack 0.005, decay 0.05 and sustain 0.6, t = 0.03 is halfway down the decay: 1 - 0.4 *
    // 0.025 / 0.05 = 0.8.
    if (t < e.attack)
        g = t / e.attack;
    else if (t < e.attack + e.decay)
        g = 1.0 - (1.0 - e.sustain) * (t - e.attack) / e.decay;
    else
        g = e.sustain;
    // Multiplies the gain instead of replacing it, so a sound still in its attack or decay fades
    // from where it is. In a 0.2 s sound with sustain 0.6 and release 0.05, t = 0.175 gives 0.6 *
    // 0.5 = 0.3. A release of 0 skips the division.
    if (t >= releaseAt && e.release > 0)
        g *= (length - t) / e.release;
    return g;
}

// Adds one note of `length` seconds from sample `start`.
void AddNote(std::vector<double>& out, int rate, std::size_t start, double length, double freq,
             const std::string& wave, const Envelope& env, double level) {
    // Samples are added, not assigned, so bass, lead and beat can overlap; whatever would pass the
    // end of the buffer is dropped. The phase starts at 0 for every note.
    const auto n = static_cast<std::size_t>(length * rate);
    for (std::size_t i = 0; i < n && start + i < out.size(); ++i) {
        const double t = double(i) / rate;
        out[start + i] += level * Adsr(env, t, length) * Wave(wave, freq * t);
    }
}

// Mixed voices can sum past full scale, so the clamp comes before the conversion; without it a
// loud sample would not fit 16 bits. Scaling by 32767 maps 1.0 to the largest value and -1.0 to
// -32767.
std::vector<std::int16_t> ToPcm(const std::vector<double>& in) {
    std::vector<std::int16_t> out(in.size());
    for (std::size_t i = 0; i < in.size(); ++i)
        out[i] = static_cast<std::int16_t>(std::lround(std::clamp(in[i], -1.0, 1.0) * 32767.0));
    return out;
}

// Pitch scales tones and notes but not noise or the beat; the seed matters only to those two. The
// result may exceed -1..1 until ToPcm clamps it.
std::vector<double> RenderOne(const Recipe& r, double pitch, std::uint32_t seed) {
    std::vector<double> out;
    if (r.kind == "tone" || r.kind == "noise") {
        out.assign(static_cast<std::size_t>(r.duration * r.rate), 0.0);
        Noise noise(seed);
        double phase = 0, low = 0;
        for (std::size_t i = 0; i < out.size(); ++i) {
            const double t = double(i) / r.rate;
            double v;
            if (r.kind == "noise") {
                const double white = noise.Next();
                // A one-pole low-pass: each sample moves `low` part of the way to the new noise
                // value. Filter 0 moves all the way and leaves white noise; 0.9 moves a tenth and
                // sounds duller.
                low += (white - low) * (1.0 - r.filter);
                v = low;
            } else {
                const double f0 = r.freq * pitch;
                const double f1 = (r.freqEnd > 0 ? r.freqEnd : r.freq) * pitch;
                // The frequency slides linearly, 440 to 880 passing 660 halfway, and the phase is
                // summed sample by sample. Multiplying the current frequency by t instead would
                // make the sweep run too far. An end frequency of 0 means no sweep.
                phase += (f0 + (f1 - f0) * t / r.duration) / r.rate;
                v = Wave(r.wave, phase);
            }
            out[i] = r.level * Adsr(r.envelope, t, r.duration) * v;
        }
    } else if (r.kind == "notes") {
        out.assign(static_cast<std::size_t>(r.noteLength * r.notes.size() * r.rate), 0.0);
        // Each start is computed from the index, so rounding does not add up along the pattern. A
        // rest has a negative frequency and leaves its slot silent.
        for (std::size_t n = 0; n < r.notes.size(); ++n) {
            const double f = NoteFrequency(r.notes[n]);
            if (f > 0)
                AddNote(out, r.rate, static_cast<std::size_t>(n * r.noteLength * r.rate),
                        r.noteLength, f * pitch, r.wave, r.envelope, r.level);
        }
    } else {  // music: every note and hit ends inside the loop, so the end meets the start
        // Tempo is in beats per minute and a bar has four beats: tempo 120 and 8 bars give 32
        // beats of 0.5 s, 16 s in all, or 352800 samples at rate 22050.
        const double beatLength = 60.0 / r.tempo;
        const int beats = r.bars * 4;
        const auto total = static_cast<std::size_t>(std::lround(beats * beatLength * r.rate));
        out.assign(total, 0.0);
        // One generator runs through the whole loop, so successive hits take different noise.
        Noise noise(seed);
        for (int b = 0; b < beats; ++b) {
            const auto at = static_cast<std::size_t>(std::lround(b * beatLength * r.rate));
            if (!r.bass.empty()) {
                // One bass note per beat, starting over when the list ends: three notes repeat
                // every three beats, whatever the bar.
                const double f = NoteFrequency(r.bass[b % r.bass.size()]);
                if (f > 0)
                    AddNote(out, r.rate, at, beatLength * 0.95, f * pitch, "triangle",
                            {0.01, 0.1, 0.7, 0.05}, r.level * 0.6);
            }
            if (r.beat > 0) {
                // A 2 ms rise keeps the hit on the loop point from clicking.
                const auto hit = static_cast<std::size_t>(0.08 * r.rate);
                // The rise is a length in samples, kept fractional: 44.1 at rate 22050, against
                // 1764 samples for the hit. The hit's 0.08 s fits even the shortest beat, 0.15 s
                // at tempo 400.
                const double rise = 0.002 * r.rate;
                for (std::size_t i = 0; i < hit && at + i < total; ++i)
                    out[at + i] += r.beat * noise.Next() * std::min(1.0, double(i) / rise) *
                                   (1.0 - double(i) / hit);
            }
        }
        if (!r.lead.empty()) {
            // The lead moves in half beats, twice as fast as the bass, and repeats its list the
            // same way. Sounding for 0.9 of a step leaves a gap before the next note.
            const double step = beatLength / 2;
            for (int s = 0; s < beats * 2; ++s) {
                const double f = NoteFrequency(r.lead[s % r.lead.size()]);
                if (f > 0)
                    AddNote(out, r.rate, static_cast<std::size_t>(std::lround(s * step * r.rate)),
                            step * 0.9, f * pitch, r.wave, r.envelope, r.level * 0.5);
            }
        }
    }
    return out;
}

}  // namespace

// A rest answers -1, which callers tell from a note by testing for a positive value. Other text
// must be a capital letter A to G, an optional # or b, and one octave digit 0 to 8; anything else
// throws.
double NoteFrequency(const std::string& note) {
    if (note == "-")
        return -1;
    static const int semis[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
    if (note.size() < 2 || note[0] < 'A' || note[0] > 'G')
        throw std::invalid_argument(note);
    int semi = semis[note[0] - 'A'];
    std::size_t i = 1;
    if (note[i] == '#' || note[i] == 'b') {
        semi += note[i] == '#' ? 1 : -1;
        ++i;
    }
    // Exactly one character must remain. The length test comes first, so "C#" is refused before
    // the missing digit is read.
    if (i + 1 != note.size() || note[i] < '0' || note[i] > '8')
        throw std::invalid_argument(note);
    // Semitones count up from C, and octave 4 starts at 60: A4 is 5 * 12 + 9 = 69 and gives 440
    // Hz, A5 is 81 and gives 880. An accidental may leave the octave without special handling: Cb4
    // is 59, the same as B3.
    const int midi = (note[i] - '0' + 1) * 12 + semi;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// Stops at the first refusal by throwing, so a returned list is complete. Fields are checked even
// when the recipe's kind makes no use of them.
std::vector<Recipe> ParseRecipes(const json& doc) {
    if (!doc.is_object() || !doc.contains("sounds") || !doc["sounds"].is_array())
        Fail("/sounds", "missing or not a list");
    std::vector<Recipe> out;
    std::set<std::string> names;
    const auto& list = doc["sounds"];
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string at = "/sounds/" + std::to_string(i);
        const auto& o = list[i];
        if (!o.is_object())
            Fail(at, "not an object");
        Recipe r;
        if (!o.contains("name") || !o["name"].is_string() || o["name"].get<std::string>().empty())
            Fail(at + "/name", "missing or not a text");
        r.name = o["name"].get<std::string>();
        // The name becomes part of file names, so separators, dots and spaces are refused.
        for (char c : r.name)
            if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
                Fail(at + "/name", "only letters, digits and _");
        if (!names.insert(r.name).second)
            Fail(at + "/name", "\"" + r.name + "\" appears twice");
        if (!o.contains("kind"))
            Fail(at + "/kind", "missing");
        r.kind = Text(o, "kind", at, "", {"tone", "noise", "notes", "music"});
        r.wave = Text(o, "wave", at, "sine", {"sine", "square", "triangle", "saw"});
        r.spatial = Text(o, "space", at, "2d", {"2d", "3d"}) == "3d";
        // Unknown keys are refused so that a misspelt one fails instead of quietly giving the
        // default.
        for (const auto& [key, value] : o.items()) {
            static const std::set<std::string> known = {
                "name",     "kind",    "wave",   "space",  "variants", "rate",
                "freq",     "freqEnd", "attack", "decay",  "sustain",  "release",
                "duration", "level",   "seed",   "filter", "notes",    "noteLength",
                "tempo",    "bars",    "lead",   "bass",   "beat"};
            if (!known.contains(key))
                Fail(at + "/" + key, "unknown field");
        }
        // Whole-number fields drop any fraction: 2.7 variants become 2.
        r.variants = static_cast<int>(Number(o, "variants", at, 1, 1, 99));
        r.rate =
            static_cast<int>(Number(o, "rate", at, r.kind == "music" ? 22050 : 44100, 8000, 96000));
        r.freq = Number(o, "freq", at, 440, 1, 20000);
        r.freqEnd = Number(o, "freqEnd", at, 0, 0, 20000);
        r.envelope.attack = Number(o, "attack", at, 0.005, 0.0001, 10);
        r.envelope.decay = Number(o, "decay", at, 0.05, 0.0001, 10);
        r.envelope.sustain = Number(o, "sustain", at, 0.6, 0, 1);
        r.envelope.release = Number(o, "release", at, 0.05, 0, 10);
        r.duration = Number(o, "duration", at, 0.2, 0.01, 60);
        r.level = Number(o, "level", at, 0.5, 0, 1);
        // The upper limit is the largest 32-bit value, which a double holds exactly, so the cast
        // stays in range.
        r.seed = static_cast<std::uint32_t>(Number(o, "seed", at, 1, 0, 4294967295.0));
        r.filter = Number(o, "filter", at, 0, 0, 0.999);
        r.notes = Notes(o, "notes", at);
        r.noteLength = Number(o, "noteLength", at, 0.25, 0.01, 10);
        r.tempo = Number(o, "tempo", at, 120, 20, 400);
        r.bars = static_cast<int>(Number(o, "bars", at, 8, 1, 64));
        r.lead = Notes(o, "lead", at);
        r.bass = Notes(o, "bass", at);
        r.beat = Number(o, "beat", at, 0, 0, 1);
        // Without notes the pattern would have no length and render to an empty clip.
        if (r.kind == "notes" && r.notes.empty())
            Fail(at + "/notes", "a note pattern needs notes");
        // A beat alone is not enough for music.
        if (r.kind == "music" && r.lead.empty() && r.bass.empty())
            Fail(at + "/lead", "music needs lead or bass notes");
        out.push_back(std::move(r));
    }
    return out;
}

// A single variant keeps the plain name, pitch and seed. Several are numbered from 1: three
// variants of "hit" are hit_01, hit_02 and hit_03 at pitches 1.0, 1.06 and 1.12, each with its own
// seed so that noise differs as well.
std::vector<Clip> Render(const Recipe& recipe) {
    std::vector<Clip> out;
    if (recipe.variants <= 1) {
        out.push_back({recipe.name, recipe.rate, ToPcm(RenderOne(recipe, 1.0, recipe.seed))});
        return out;
    }
    for (int v = 1; v <= recipe.variants; ++v) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "_%02d", v);
        const double pitch = 1.0 + 0.06 * (v - 1);
        out.push_back({recipe.name + suffix, recipe.rate,
                       ToPcm(RenderOne(recipe, pitch, recipe.seed + std::uint32_t(v)))});
    }
    return out;
}

// Numbers are written byte by byte, lowest first, as WAV requires, so the byte order of the
// machine does not matter.
std::string WavBytes(const Clip& clip) {
    std::string out;
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto u16 = [&](std::uint16_t v) {
        out.push_back(static_cast<char>(v & 0xFF));
        out.push_back(static_cast<char>(v >> 8));
    };
    const auto dataBytes = static_cast<std::uint32_t>(clip.samples.size() * 2);
    out += "RIFF";
    // The bytes after this field: 4 for "WAVE", 24 for the format chunk, 8 for the data header,
    // then the samples.
    u32(36 + dataBytes);
    out += "WAVEfmt ";
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(static_cast<std::uint32_t>(clip.rate));
    // Bytes per second, two per mono sample: 88200 at rate 44100. The next two fields give the
    // bytes per sample frame and the bits per sample, and all three must agree with the 16-bit
    // samples below.
    u32(static_cast<std::uint32_t>(clip.rate * 2));
    u16(2);
    u16(16);
    out += "data";
    u32(dataBytes);
    for (std::int16_t s : clip.samples)
        u16(static_cast<std::uint16_t>(s));
    return out;
}

// The template's asset reference and the WAV's file name both come from here, so they stay in
// step. The caller adds the extension.
std::string ClipAddress(const std::string& templateName) {
    return templateName + "_clip";
}

// Plain json sorts its keys, so the text does not depend on the order in which the fields are set
// here.
std::string TemplateText(const Clip& clip, bool spatial) {
    json fields = json::object();
    fields["clip"] = {{"asset", ClipAddress(clip.templateName)}};
    fields["spatialBlend"] = spatial ? 1 : 0;
    // The distances are written for 3D sounds only; a 2D one leaves both keys out.
    if (spatial) {
        fields["minDistance"] = 1;
        fields["maxDistance"] = 20;
    }
    json component = {{"id", 2}, {"type", "eng.AudioSource"}, {"fields", fields}};
    json object = {
        {"id", 1}, {"name", clip.templateName}, {"components", json::array({component})}};
    json doc = {{"format", 1}, {"objects", json::array({object})}};
    return doc.dump(2) + "\n";
}

}  // namespace soundgen

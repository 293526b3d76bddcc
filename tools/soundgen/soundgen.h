#pragma once
// The sound generator: readable recipes in, 16-bit mono WAV clips and their sound templates out.
// Same recipe, same bytes.

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace soundgen {

// A bad recipe file: the JSON pointer of the field at fault and why.
struct RecipeError {
    std::string field;
    std::string what;
};

struct Envelope {
    double attack = 0.005, decay = 0.05, sustain = 0.6, release = 0.05;
};

struct Recipe {
    std::string name;
    std::string kind;           // "tone", "noise", "notes" or "music"
    std::string wave = "sine";  // "sine", "square", "triangle", "saw"
    bool spatial = false;       // the template's source is 3D
    int variants = 1;           // above 1: "<name>_01" ... each a little higher and reseeded
    int rate = 44100;
    double freq = 440, freqEnd = 0;  // freqEnd 0: no sweep
    Envelope envelope;
    double duration = 0.2;
    double level = 0.5;
    std::uint32_t seed = 1;
    double filter = 0;  // noise: one-pole low-pass amount 0..1
    // notes: one name ("A5", "C#4") or "-" (rest) per step of noteLength seconds.
    std::vector<std::string> notes;
    double noteLength = 0.25;
    // music: tempo in beats per minute, bars of four beats, lead notes per eighth, bass notes
    // per beat (both repeat to fill), a noise hit on every beat at `beat` level.
    double tempo = 120;
    int bars = 8;
    std::vector<std::string> lead, bass;
    double beat = 0;
};

// One clip to write: the template name and its samples.
struct Clip {
    std::string templateName;
    int rate = 44100;
    std::vector<std::int16_t> samples;
};

// Throws RecipeError.
std::vector<Recipe> ParseRecipes(const nlohmann::json& doc);
// The clips of a recipe: one, or one per variant.
std::vector<Clip> Render(const Recipe& recipe);
std::string WavBytes(const Clip& clip);
// The sound template: an object of the template's name with one source playing its clip.
std::string TemplateText(const Clip& clip, bool spatial);
std::string ClipAddress(const std::string& templateName);
// Frequency of a note name, or a negative value for a rest; throws std::invalid_argument.
double NoteFrequency(const std::string& note);

}  // namespace soundgen

/*
 * Turns JSON text into an ordered tree and moves whole files between disk and memory. Parse and
 * file failures come back as an empty optional or false, and parse errors carry a readable
 * position. WriteFileIfChanged compares with what is on disk and hands real changes to
 * WriteFileAtomically.
 */
#include "engine/assets/json_text.h"

#include <fmt/format.h>

#include <fstream>
#include <system_error>

namespace eng {

std::optional<OrderedJson> ParseJsonText(std::string_view text, std::string* error) {
    try {
        return OrderedJson::parse(text.begin(), text.end());
    } catch (const nlohmann::json::parse_error& e) {
        // e.byte is one past the offending character; count lines up to it.
        std::size_t end = e.byte == 0 ? 0 : std::min<std::size_t>(e.byte - 1, text.size());
        int line = 1;
        int column = 1;
        for (std::size_t i = 0; i < end; ++i) {
            if (text[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        if (error != nullptr) {
            std::string reason = e.what();
            auto colon = reason.find("syntax error");
            if (colon != std::string::npos) {
                reason = reason.substr(colon);
            }
            *error = fmt::format("line {}, column {}: {}", line, column, reason);
        }
        return std::nullopt;
    }
}

std::optional<std::string> ReadFileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        return std::nullopt;
    }
    return bytes;
}

bool WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes) {
    std::error_code ec;
    if (file.has_parent_path()) {
        std::filesystem::create_directories(file.parent_path(), ec);
    }
    auto temp = file;
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) {
            return false;
        }
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Flushing makes a write error visible in the check below, and leaving the block closes
        // the file before the rename.
        out.flush();
        if (!out) {
            out.close();
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

bool WriteFileIfChanged(const std::filesystem::path& file, std::string_view bytes) {
    std::error_code ec;
    // The cheap size test spares reading a file that must differ. If file_size fails, its error
    // value matches no real size and the file is written.
    if (std::filesystem::is_regular_file(file, ec) &&
        std::filesystem::file_size(file, ec) == bytes.size()) {
        auto old = ReadFileBytes(file);
        if (old && *old == bytes) {
            return true;
        }
    }
    return WriteFileAtomically(file, bytes);
}

}  // namespace eng

/*
 * Turns a command line into one of four jobs on a schema: compiling table content to binary files,
 * checking that content, printing a binary file as JSON, or generating game code. RunCommand
 * parses the arguments into Options, loads the schema and hands both to the function of the
 * command, whose return value is the exit status. Build and check share one path, so a build
 * passes the same validation before a file is written. Output goes through a temporary file and a
 * rename, and a file whose content already matches stays untouched.
 */
#include "tablec.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include <fmt/format.h>

#include "Hotfix/Tabrel/Runtime/TableErrors.h"
#include "compiler.h"
#include "generate.h"
#include "table_access.h"

namespace tablec {

namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "usage:\n"
    "  tablec build --content <dir> --out <dir> [--schema <file>]\n"
    "  tablec check --content <dir> [--schema <file>]\n"
    "  tablec dump <file.bytes> --table <TableClass> [--schema <file>]\n"
    "  tablec gen --root <repository> [--check] [--schema <file>]\n";

struct Options {
    // Arguments that are not options, in order: [0] is the command, and for dump [1] is the file
    // to read.
    std::vector<std::string> positional;
    std::string content, out, table, root;
    std::string schema;
    bool check = false;
};

// Returns nothing after it has written the reason to `err`, so the caller just exits with 2. The
// loop starts at 1 because args[0] is the program's own name.
std::optional<Options> Parse(const std::vector<std::string>& args, std::ostream& err) {
    Options o;
#ifdef TABLEC_DEFAULT_SCHEMA
    // Set before the loop, so a --schema on the command line replaces the built-in path.
    o.schema = TABLEC_DEFAULT_SCHEMA;
#endif
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Stores the argument after the option and moves `i` onto it, so the loop does not read
        // the value again as an option or positional. As the last argument, "--out" has no value
        // and is a usage error.
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size()) {
                err << "tablec: " << a << " needs a value\n" << kUsage;
                return false;
            }
            into = args[++i];
            return true;
        };
        if (a == "--content") {
            if (!value(o.content))
                return std::nullopt;
        } else if (a == "--out") {
            if (!value(o.out))
                return std::nullopt;
        } else if (a == "--table") {
            if (!value(o.table))
                return std::nullopt;
        } else if (a == "--schema") {
            if (!value(o.schema))
                return std::nullopt;
        } else if (a == "--root") {
            if (!value(o.root))
                return std::nullopt;
        } else if (a == "--check") {
            o.check = true;
        } else if (a.starts_with("--")) {
            err << "tablec: unknown option " << a << "\n" << kUsage;
            return std::nullopt;
        } else {
            o.positional.push_back(a);
        }
    }
    if (o.schema.empty()) {
        err << "tablec: --schema is required\n";
        return std::nullopt;
    }
    return o;
}

// Leaves a file with the same bytes alone, which keeps its modification time and spares tools that
// watch it. Returns true both for that case and for a finished write.
bool WriteIfChanged(const fs::path& path, const std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (in) {
        std::stringstream ss;
        ss << in.rdbuf();
        if (ss.str() == bytes) {
            return true;
        }
    }
    // The result is not tested here: without the directory, opening the temporary file below fails
    // and the function returns false.
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    // The temporary file sits beside its target, so the rename stays within one directory and
    // replaces the old file in a single step.
    fs::path tmp = path;
    tmp += ".tmp";
    {
        // The enclosing block closes the stream, which flushes it, before the rename puts the file
        // in place.
        std::ofstream o(tmp, std::ios::binary | std::ios::trunc);
        if (!o.write(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
            return false;
        }
    }
    fs::rename(tmp, path, ec);
    return !ec;
}

// Serves both build (`write` true) and check (`write` false). Unreadable content ends with 2,
// broken rules with 1, and in both cases no output file is touched.
int CompileCommand(const Schema& schema, const Options& o, bool write, std::ostream& out,
                   std::ostream& err) {
    if (o.content.empty() || (write && o.out.empty())) {
        err << "tablec: --content" << (write ? " and --out are" : " is") << " required\n" << kUsage;
        return 2;
    }
    Content content = LoadContent(schema, o.content);
    for (const auto& e : content.fileErrors) {
        err << e << "\n";
    }
    if (!content.fileErrors.empty()) {
        return 2;
    }
    // Rules between tables need well-typed rows: they run once every row is.
    if (content.errors.empty()) {
        ValidateContent(content);
    }
    for (const auto& e : content.errors) {
        err << e << "\n";
    }
    std::size_t rows = 0, bytes = 0;
    std::vector<std::vector<std::uint8_t>> files;
    for (const auto& t : content.tables) {
        rows += t.rows.size();
        files.push_back(EncodeTable(schema, t));
        bytes += files.back().size();
    }
    if (!content.errors.empty()) {
        err << fmt::format("{} tables, {} rows, {} errors\n", content.tables.size(), rows,
                           content.errors.size());
        return 1;
    }
    if (write) {
        for (std::size_t i = 0; i < files.size(); ++i) {
            // Names come from the schema and bytes from the content, matched by index, so
            // content.tables must keep the order of schema.tables.
            fs::path path = fs::path(o.out) / (schema.tables[i].fileName + ".bytes");
            std::string data(files[i].begin(), files[i].end());
            if (!WriteIfChanged(path, data)) {
                err << path.generic_string() << ": cannot be written\n";
                return 2;
            }
        }
        out << fmt::format("{} tables, {} rows, {} bytes\n", content.tables.size(), rows, bytes);
    } else {
        out << fmt::format("{} tables, {} rows, 0 errors\n", content.tables.size(), rows);
    }
    return 0;
}

int DumpCommand(const Schema& schema, const Options& o, std::ostream& out, std::ostream& err) {
    if (o.positional.size() != 2 || o.table.empty()) {
        err << "tablec: dump needs one file and --table\n" << kUsage;
        return 2;
    }
    // Rejects an unknown name before the file is opened; the result of DumpTable is dereferenced
    // below and is empty for a table it does not know.
    if (schema.FindTable(o.table) == nullptr) {
        err << "tablec: unknown table " << o.table << "\n";
        return 2;
    }
    std::ifstream in(o.positional[1], std::ios::binary);
    if (!in) {
        err << o.positional[1] << ": cannot be read\n";
        return 2;
    }
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    cfg::TableByteReader reader(std::move(bytes));
    try {
        auto rows = DumpTable(o.table, reader);
        Json doc = Json::object();
        doc["rows"] = std::move(*rows);
        // The document is complete before it is printed, so a reader error halfway through the
        // file leaves `out` empty.
        out << doc.dump(2) << "\n";
    } catch (const cfg::TableError& e) {
        std::string where = e.Where();
        err << o.positional[1] << ": " << (where.empty() ? "" : where + ": ") << e.what() << "\n";
        return 1;
    }
    return 0;
}

// A committed file that differs only in formatting is left alone.
bool SameAsFile(const fs::path& path, const std::string& text) {
    // A file that cannot be opened counts as different: the stream state is tested before the
    // texts are compared. That makes gen create it and gen --check report it.
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return in && SameIgnoringWhitespace(ss.str(), text);
}

int GenCommand(const Schema& schema, const Options& o, std::ostream& out, std::ostream& err) {
    if (o.root.empty()) {
        err << "tablec: gen needs --root\n" << kUsage;
        return 2;
    }
    // Counts mismatches in --check mode, so one run lists the stale files together. In write mode
    // it stays 0, and the first failed write ends the command.
    int stale = 0;
    for (const auto& [rel, text] : GenerateCode(schema)) {
        fs::path path = fs::path(o.root) / rel;
        if (o.check) {
            if (!SameAsFile(path, text)) {
                err << rel << ": differs from the schema; run tablec gen\n";
                ++stale;
            }
        } else if (!SameAsFile(path, text) && !WriteIfChanged(path, text)) {
            err << path.generic_string() << ": cannot be written\n";
            return 2;
        }
    }
    if (stale > 0) {
        return 1;
    }
    out << (o.check ? "generated code matches the schema\n" : "generated code written\n");
    return 0;
}

}  // namespace

int RunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    auto opts = Parse(args, err);
    if (!opts) {
        return 2;
    }
    if (opts->positional.empty()) {
        err << kUsage;
        return 2;
    }
    // Loaded before the command name is looked at, since the commands share it; a broken schema is
    // therefore reported ahead of an unknown command.
    SchemaResult schema = LoadSchema(opts->schema);
    if (!schema.schema) {
        err << schema.error << "\n";
        return 2;
    }
    const std::string& cmd = opts->positional[0];
    if (cmd == "build" || cmd == "check") {
        if (opts->positional.size() != 1) {
            err << kUsage;
            return 2;
        }
        return CompileCommand(*schema.schema, *opts, cmd == "build", out, err);
    }
    if (cmd == "dump") {
        return DumpCommand(*schema.schema, *opts, out, err);
    }
    if (cmd == "gen") {
        return GenCommand(*schema.schema, *opts, out, err);
    }
    err << "tablec: unknown command " << cmd << "\n" << kUsage;
    return 2;
}

}  // namespace tablec

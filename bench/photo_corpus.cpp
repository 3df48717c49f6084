/*
 * Builds the list of real photos with known content from a corpus directory that may hold two
 * sub-corpora. The quagga2 part comes from a tab-separated truth table whose folders map to
 * symbology keys, with "<GS>" markers turned into group separator bytes. The jsqr part scans case
 * folders and pulls truths from each output.json through JsonField, a small reader that finds a
 * key and parses the value after it as a byte array or a string. ListPhotos reads whichever parts
 * exist, then stable-sorts by group so each sub-corpus keeps its own order.
 */
#include "photo_corpus.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace symbench {
namespace {

namespace fs = std::filesystem;

// quagga2 folders and the symbologies in them. Code 32 (an Italian
// pharmaceutical re-encoding of Code 39) is left out: the library reports
// its Code 39 characters, not the Code 32 number.
const std::map<std::string, std::string>& QuaggaFolders() {
    // Folders not listed here are skipped; several folders may share one key, e.g. code_39 and
    // code_39_vin both become code39.
    static const std::map<std::string, std::string> folders = {
        {"codabar", "codabar"}, {"code_128", "code128"},  {"code_39", "code39"},      {"code_39_vin", "code39"},
        {"code_93", "code93"},  {"ean", "ean13"},         {"ean_8", "ean8"},          {"ean_extended", "ean13-addon"},
        {"upc", "upca"},        {"upc_e", "upce"},        {"i2of5", "itf"},           {"pharmacode", "pharmacode"},
    };
    return folders;
}

// Empty fields between tabs are kept, but an empty field after a final tab is not, since getline
// fails once nothing is left to read.
std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream stream(line);
    std::string field;
    while (std::getline(stream, field, '\t')) fields.push_back(field);
    return fields;
}

// The search resumes after the inserted text, so a replacement is never searched again; e.g.
// "A<GS>B" becomes "A\x1DB".
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

void ListQuagga(const fs::path& root, std::vector<Photo>& photos) {
    // A file that cannot be opened yields no lines, so no photos are added.
    std::ifstream tsv(root / "truth.tsv");
    std::string line;
    std::getline(tsv, line);  // header
    while (std::getline(tsv, line)) {
        const std::vector<std::string> f = SplitTabs(line);
        // Rows with fewer than three fields or an empty expected text have no truth and are
        // skipped.
        if (f.size() < 3 || f[2].empty()) continue;  // no expected content
        const auto folder = QuaggaFolders().find(f[0]);
        // Unknown folders and image files that are not present are skipped as well.
        if (folder == QuaggaFolders().end() || !fs::exists(root / f[0] / f[1])) continue;
        // The group is qualified by folder, so sorting keeps each folder's photos together.
        photos.push_back({"quagga2-fixtures/" + f[0], (root / f[0] / f[1]).string(), folder->second,
                          {ReplaceAll(f[2], "<GS>", "\x1D")}});
    }
}

// The value of `key` in a small JSON object: a byte array or a string
// (written as UTF-8); nothing for null or when absent.
class JsonField {
public:
    // Only the first occurrence of the quoted key anywhere in the text is used. pos_ ends on the
    // first non-space character after the colon, or stays npos when the key or colon is missing,
    // so both readers then return nothing.
    JsonField(const std::string& json, const std::string& key) : json_(json) {
        const size_t at = json.find("\"" + key + "\"");
        if (at == std::string::npos) return;
        pos_ = json.find(':', at);
        if (pos_ != std::string::npos) ++pos_, SkipSpace();
    }

    // Parses an array of integers, each cast to one byte; e.g. [104, 105] gives "hi". Returns
    // nothing when the value is not an array, e.g. null.
    std::optional<std::string> Bytes() {
        if (!At('[')) return std::nullopt;
        std::string bytes;
        ++pos_;
        for (SkipSpace(); pos_ < json_.size() && json_[pos_] != ']'; SkipSpace()) {
            size_t used = 0;
            // Each number is parsed from at most four characters, enough for "255" and a
            // separator; used tells how far to advance.
            bytes += static_cast<char>(std::stoi(json_.substr(pos_, 4), &used));
            pos_ += used;
            SkipSpace();
            // The loop ends on the closing bracket, so the comma is only skipped when present.
            if (At(',')) ++pos_;
        }
        return bytes;
    }

    // Returns nothing when the value is not a string, e.g. null. Escaped quote, backslash and
    // slash fall to the default case and are copied as they are.
    std::optional<std::string> String() {
        if (!At('"')) return std::nullopt;
        std::string out;
        for (++pos_; pos_ < json_.size() && json_[pos_] != '"'; ++pos_) {
            if (json_[pos_] != '\\') {
                out += json_[pos_];
                continue;
            }
            // pos_ moves from the backslash onto the escape letter.
            const char e = json_[++pos_];
            switch (e) {
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'u': AppendCodePoint(out); break;
                default: out += e; break;
            }
        }
        return out;
    }

private:
    bool At(char c) const { return pos_ < json_.size() && json_[pos_] == c; }
    void SkipSpace() {
        while (pos_ < json_.size() && std::isspace(static_cast<unsigned char>(json_[pos_]))) ++pos_;
    }

    // Reads the four hex digits after pos_ and leaves pos_ on the last of them, so the caller's
    // loop increment steps past it.
    unsigned ReadHex4() {
        const unsigned value = static_cast<unsigned>(std::stoul(json_.substr(pos_ + 1, 4), nullptr, 16));
        pos_ += 4;
        return value;
    }

    void AppendCodePoint(std::string& out) {
        unsigned cp = ReadHex4();
        if (cp >= 0xD800 && cp < 0xDC00 && json_.compare(pos_ + 1, 2, "\\u") == 0) {
            pos_ += 2;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (ReadHex4() - 0xDC00);
        }
        // Writes the code point as one to four UTF-8 bytes; e.g. U+00E9 gives 0xC3 0xA9.
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    // Refers to the caller's string, so the object must not outlive it.
    const std::string& json_;
    size_t pos_ = std::string::npos;
};

void ListJsqr(const fs::path& root, std::vector<Photo>& photos) {
    std::vector<fs::path> cases;
    // Only subfolders holding both output.json and input.png become cases.
    for (const auto& entry : fs::directory_iterator(root))
        if (entry.is_directory() && fs::exists(entry.path() / "output.json") && fs::exists(entry.path() / "input.png"))
            cases.push_back(entry.path());
    // Directory iteration order is unspecified, so sorting keeps the listing the same from run to
    // run.
    std::sort(cases.begin(), cases.end());
    for (const fs::path& dir : cases) {
        std::ifstream file(dir / "output.json");
        const std::string json((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        Photo photo{"jsqr-e2e", (dir / "input.png").string(), "qr", {}};
        // The bytes as encoded; the text too, for Kanji content decoded to Unicode.
        if (auto bytes = JsonField(json, "binaryData").Bytes()) photo.truths.push_back(*bytes);
        if (auto text = JsonField(json, "data").String()) photo.truths.push_back(*text);
        // Either truth is accepted when judging; a case whose fields are both null or absent has
        // no truth and is dropped.
        if (!photo.truths.empty()) photos.push_back(std::move(photo));
    }
}

}  // namespace

// Each sub-corpus is read only when its entry point exists, so a missing or empty corpus directory
// gives an empty list.
std::vector<Photo> ListPhotos(const std::string& corpusDirectory) {
    std::vector<Photo> photos;
    const fs::path root(corpusDirectory);
    if (fs::exists(root / "quagga2-fixtures" / "truth.tsv")) ListQuagga(root / "quagga2-fixtures", photos);
    if (fs::is_directory(root / "jsqr-e2e")) ListJsqr(root / "jsqr-e2e", photos);
    // A stable sort keeps each group's listing order while bringing its photos together;
    // "jsqr-e2e" sorts before every quagga2-fixtures group.
    std::stable_sort(photos.begin(), photos.end(), [](const Photo& a, const Photo& b) { return a.group < b.group; });
    return photos;
}

}  // namespace symbench

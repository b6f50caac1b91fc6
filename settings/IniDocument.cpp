#include "settings/IniDocument.h"

#include "base/Ascii.h"

#include <algorithm>
#include <stdexcept>

namespace settings {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view trimBlanks(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Text after the closing bracket is ignored, so " [ form ] x" names "form". "[]" gives an empty
// name, which still ends the section before it. Without a "]" the line is no header, and "[a=b"
// then counts as a key line.
std::optional<std::string_view> sectionNameOf(std::string_view line)
{
    const std::string_view text = trimBlanks(line);
    if (text.empty() || text.front() != '[')
        return std::nullopt;
    const std::size_t close = text.find(']');
    if (close == std::string_view::npos)
        return std::nullopt;
    return trimBlanks(text.substr(1, close - 1));
}

bool isComment(std::string_view line)
{
    const std::string_view text = trimBlanks(line);
    return !text.empty() && (text.front() == ';' || text.front() == '#');
}

// Where the key of a key line ends ("=" position), or npos for any other line.
std::size_t equalsOf(std::string_view line)
{
    if (isComment(line) || sectionNameOf(line))
        return std::string_view::npos;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos || trimBlanks(line.substr(0, equals)).empty())
        return std::string_view::npos;
    return equals;
}

// The set is given with its length because it holds a NUL, which would otherwise end the literal
// early.
std::string_view upToLineBreak(std::string_view value)
{
    return value.substr(0, value.find_first_of(std::string_view("\r\n\0", 3)));
}

// Refuses names that could not be found again once written: the lookups trim outer blanks, "]"
// ends a section name, "=" ends a key, and a leading "[", ";" or "#" could make the line read as a
// header or a comment.
void checkNames(std::string_view section, std::string_view key)
{
    const std::string_view breaks("\r\n\0", 3);
    if (section.empty() || section != trimBlanks(section) || section.find(']') != std::string_view::npos ||
        section.find_first_of(breaks) != std::string_view::npos)
        throw std::invalid_argument("bad section name");
    if (key.empty() || key != trimBlanks(key) || key.find('=') != std::string_view::npos ||
        key.find_first_of(breaks) != std::string_view::npos || key.front() == '[' || key.front() == ';' ||
        key.front() == '#')
        throw std::invalid_argument("bad key name");
}

bool isContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

IniDocument IniDocument::parse(std::string bytes)
{
    if (bytes.size() > kMaxDocumentBytes)
        throw std::length_error("profile file too large");
    IniDocument doc;
    doc.source_ = std::move(bytes);
    const std::string_view all(doc.source_);
    // With room for the lines a save adds, so that adding them moves no line of a large file.
    doc.lines_.reserve(static_cast<std::size_t>(std::count(all.begin(), all.end(), '\n')) + 1 + 32);
    const std::size_t firstBreak = all.find('\n');
    if (firstBreak != std::string_view::npos && firstBreak > 0 && all[firstBreak - 1] == '\r')
        doc.lineEnd_ = "\r\n";
    // A CR before the LF belongs to the line end only in a file whose lines end in CR LF; in
    // any other file it is part of the line, or each write would take one more CR away.
    const bool crLf = doc.lineEnd_ == "\r\n";
    std::size_t start = 0;
    while (start < all.size()) {
        const std::size_t end = all.find('\n', start);
        const std::size_t stop = end == std::string_view::npos ? all.size() : end;
        std::size_t size = stop - start;
        if (crLf && end != std::string_view::npos && size > 0 && all[stop - 1] == '\r')
            --size;
        if (sectionNameOf(all.substr(start, size)))
            doc.headers_.push_back(static_cast<std::uint32_t>(doc.lines_.size()));
        doc.lines_.push_back({static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(size), 0});
        start = stop + 1;
    }
    return doc;
}

// The view points into source_ or into a string of edits_. Adding to edits_ may move its strings,
// so a view of an edited line must not be used after a call of ownLine.
std::string_view IniDocument::text(const Line& line) const
{
    if (line.edited != 0)
        return edits_[line.start];
    return std::string_view(source_).substr(line.start, line.size);
}

// Strings are only ever appended to edits_, because lines refer to them by index; the size field
// stays 0, as the string knows its own.
IniDocument::Line IniDocument::ownLine(std::string text)
{
    edits_.push_back(std::move(text));
    return {static_cast<std::uint32_t>(edits_.size() - 1), 0, 1};
}

std::optional<IniDocument::Range> IniDocument::findSection(std::string_view section) const
{
    for (std::size_t k = 0; k < headers_.size(); ++k) {
        if (!base::equalsIgnoringAsciiCase(*sectionNameOf(text(lines_[headers_[k]])), section))
            continue;
        return Range{headers_[k], k + 1 < headers_.size() ? headers_[k + 1] : lines_.size()};
    }
    return std::nullopt;
}

std::optional<std::size_t> IniDocument::findKey(const Range& range, std::string_view key) const
{
    for (std::size_t i = range.header + 1; i < range.end; ++i) {
        const std::string_view line = text(lines_[i]);
        const std::size_t equals = equalsOf(line);
        if (equals != std::string_view::npos && base::equalsIgnoringAsciiCase(trimBlanks(line.substr(0, equals)), key))
            return i;
    }
    return std::nullopt;
}

std::optional<std::string> IniDocument::value(std::string_view section, std::string_view key) const
{
    const auto range = findSection(section);
    if (!range)
        return std::nullopt;
    const auto line = findKey(*range, key);
    if (!line)
        return std::nullopt;
    // findKey returns key lines only, so equalsOf finds its "=" here. Only the first one splits
    // the line: "x=a=b" gives "a=b".
    const std::string_view found = text(lines_[*line]);
    return std::string(upToLineBreak(found.substr(equalsOf(found) + 1)));
}

std::vector<std::string> IniDocument::keys(std::string_view section) const
{
    std::vector<std::string> found;
    const auto range = findSection(section);
    if (!range)
        return found;
    for (std::size_t i = range->header + 1; i < range->end; ++i) {
        const std::string_view line = text(lines_[i]);
        const std::size_t equals = equalsOf(line);
        if (equals != std::string_view::npos)
            found.emplace_back(trimBlanks(line.substr(0, equals)));
    }
    return found;
}

void IniDocument::setValue(std::string_view section, std::string_view key, std::string_view value)
{
    checkNames(section, key);
    const std::string_view written = upToLineBreak(value);
    const auto range = findSection(section);
    const std::string keyLine = std::string(key) + "=" + std::string(written);
    if (!range) {
        headers_.push_back(static_cast<std::uint32_t>(lines_.size()));
        lines_.push_back(ownLine("[" + std::string(section) + "]"));
        lines_.push_back(ownLine(keyLine));
        return;
    }
    if (const auto line = findKey(*range, key)) {
        // The key keeps its spelling in the file; only what follows "=" changes.
        const std::string_view old = text(lines_[*line]);
        lines_[*line] = ownLine(std::string(old.substr(0, equalsOf(old) + 1)) + std::string(written));
        return;
    }
    std::size_t after = range->header;
    for (std::size_t i = range->header + 1; i < range->end; ++i)
        if (equalsOf(text(lines_[i])) != std::string_view::npos)
            after = i;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(after + 1), ownLine(keyLine));
    shiftHeadersAfter(after, 1);
}

void IniDocument::shiftHeadersAfter(std::size_t line, int by)
{
    for (std::uint32_t& header : headers_)
        if (header > line)
            header = static_cast<std::uint32_t>(static_cast<int>(header) + by);
}

void IniDocument::removeKey(std::string_view section, std::string_view key)
{
    auto range = findSection(section);
    if (!range)
        return;
    while (const auto line = findKey(*range, key)) {
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*line));
        shiftHeadersAfter(*line, -1);
        --range->end;
    }
}

std::string IniDocument::serialize() const
{
    std::string out;
    serialize([&out](std::string_view piece) { out += piece; });
    return out;
}

// Each line gets a line end, even a last one that came without. Pieces break only between lines,
// so a long line makes a longer piece. The buffer is reused, so a view passed to write holds only
// during that call.
void IniDocument::serialize(const std::function<void(std::string_view)>& write) const
{
    constexpr std::size_t kPiece = 64 * 1024;
    std::string piece;
    piece.reserve(kPiece + 256);
    for (const Line& line : lines_) {
        piece += text(line);
        piece += lineEnd_;
        if (piece.size() >= kPiece) {
            write(piece);
            piece.clear();
        }
    }
    if (!piece.empty())
        write(piece);
}

std::string clipReadValue(std::string value, std::size_t maxBytes)
{
    if (value.size() <= maxBytes)
        return value;
    // value[cut] is the first byte to be dropped; unless it is a continuation byte, the cut
    // already lies between characters. The search goes back over at most three more such bytes to
    // the lead byte. For the bytes 61 C3 A9 and a limit of 2, A9 would be cut from C3, so cut
    // becomes 1. Where no lead byte is found, the text is not UTF-8 and the plain limit stands.
    std::size_t cut = maxBytes;
    if (isContinuationByte(value[cut])) {
        std::size_t start = cut;
        while (start > 0 && cut - start < 3 && isContinuationByte(value[start - 1]))
            --start;
        if (start > 0 && (static_cast<unsigned char>(value[start - 1]) & 0xC0) == 0xC0)
            cut = start - 1;
    }
    value.resize(cut);
    return value;
}

bool readsBackWhole(std::string_view value)
{
    return value.size() <= kMaxReadValueBytes && upToLineBreak(value).size() == value.size();
}

}  // namespace settings

/*
 * Parses the binary layouts the resource tests take apart with one bounds-checked little-endian
 * Reader over a byte range. ParseResFile walks the .res file entry by entry, each a header with
 * type, name and flags followed by data on a 4-byte boundary. ParseDialogEx reads an extended
 * dialog template and its items, and ParseVersionRecord recurses through nested version nodes. A
 * Reader's failure is sticky: after the first short read every later read returns zero or empty,
 * so callers read a group of fields and check ok() once, and each parser puts a message in its
 * result's error.
 */
#include "tests/res/ResFile.h"

namespace quorvel::restest {
namespace {

// Reads within [begin, end) of a buffer it only refers to, so the buffer must outlive it; pos_ is
// kept at or before end_.
class Reader {
public:
    Reader(const Bytes& bytes, std::size_t begin, std::size_t end) : bytes_(bytes), pos_(begin), end_(end) {}

    bool ok() const { return ok_; }
    std::size_t pos() const { return pos_; }
    // Zero after a failure, whatever the position.
    std::size_t remaining() const { return ok_ ? end_ - pos_ : 0; }

    std::uint16_t U16() {
        if (!Need(2)) return 0;
        std::uint16_t value = static_cast<std::uint16_t>(bytes_[pos_] | bytes_[pos_ + 1] << 8);
        pos_ += 2;
        return value;
    }
    std::uint32_t U32() {
        std::uint32_t low = U16();
        // Low half first; if the first half fails, the second does too and the result is 0.
        return low | static_cast<std::uint32_t>(U16()) << 16;
    }
    std::int16_t S16() { return static_cast<std::int16_t>(U16()); }
    std::uint8_t U8() {
        if (!Need(1)) return 0;
        return bytes_[pos_++];
    }

    // A null-terminated UTF-16 string; characters beyond ASCII become '?'.
    std::string WideString() {
        std::string text;
        // Stops at the null, which is consumed, or at the range's end, where ok() turns false and
        // the partial text is returned.
        for (std::uint16_t c = U16(); ok_ && c != 0; c = U16())
            text.push_back(c < 0x80 ? static_cast<char>(c) : '?');
        return text;
    }

    NameOrOrdinal NameOrOrd() {
        NameOrOrdinal result;
        if (!Need(2)) return result;
        // Peeks at the first unit without consuming it: 0xFFFF marks an ordinal in the next unit,
        // and anything else is the first character of a string that WideString reads from the same
        // spot.
        std::uint16_t first = static_cast<std::uint16_t>(bytes_[pos_] | bytes_[pos_ + 1] << 8);
        if (first == 0xFFFF) {
            pos_ += 2;
            result.ordinal = U16();
        } else {
            result.text = WideString();
        }
        return result;
    }

    Bytes Take(std::size_t count) {
        // All or nothing: a short range gives empty bytes and fails the reader.
        if (!Need(count)) return {};
        Bytes out(bytes_.begin() + static_cast<std::ptrdiff_t>(pos_),
                  bytes_.begin() + static_cast<std::ptrdiff_t>(pos_ + count));
        pos_ += count;
        return out;
    }

    // Moves to the next multiple of 4 counted from base; the end of the
    // range counts as aligned.
    void Align4(std::size_t base) {
        // For example, base 0 and pos 13 give 16, while pos 16 stays 16.
        std::size_t aligned = base + (pos_ - base + 3) / 4 * 4;
        pos_ = aligned < end_ ? aligned : end_;
    }

private:
    bool Need(std::size_t count) {
        // Written as end_ - pos_ so that a huge count cannot overflow a sum.
        if (!ok_ || count > end_ - pos_) {
            ok_ = false;
            return false;
        }
        return true;
    }

    const Bytes& bytes_;
    std::size_t pos_, end_;
    bool ok_ = true;
};

bool ParseNode(const Bytes& data, std::size_t begin, std::size_t end, int depth, VersionNode& node,
               std::string& error) {
    // Caps the recursion at nine levels, so deeply nested input cannot exhaust the stack.
    if (depth > 8) {
        error = "version record nested too deeply";
        return false;
    }
    Reader in(data, begin, end);
    node.length = in.U16();
    node.valueLength = in.U16();
    node.type = in.U16();
    // The three header fields take 6 bytes, so a shorter length cannot be right, and a node may
    // not run past its parent's range.
    if (!in.ok() || node.length < 6 || node.length > end - begin) {
        error = "version node at " + std::to_string(begin) + " has a bad length";
        return false;
    }
    const std::size_t nodeEnd = begin + node.length;
    // The body reader stops at this node's end, so a key, value or child never reads into the next
    // sibling.
    Reader body(data, in.pos(), nodeEnd);
    node.key = body.WideString();
    // Alignment counts from offset 0 of data, the record's start when data is the record itself.
    body.Align4(0);
    // For text values valueLength counts UTF-16 characters: a valueLength of 5 means 10 bytes.
    const std::size_t valueBytes = node.type == 1 ? 2u * node.valueLength : node.valueLength;
    node.value = body.Take(valueBytes);
    if (!body.ok()) {
        error = "version node \"" + node.key + "\" ends inside its key or value";
        return false;
    }
    // Fewer than 6 bytes left cannot hold a child header, so they are kept as tail rather than
    // parsed.
    if (body.remaining() > 0 && body.remaining() < 6) node.tail = body.Take(body.remaining());
    body.Align4(0);
    std::size_t pos = body.pos();
    while (pos < nodeEnd) {
        VersionNode child;
        if (!ParseNode(data, pos, nodeEnd, depth + 1, child, error)) return false;
        // child.length is at least 6, so pos always advances and the loop ends. The next child
        // starts on a 4-byte boundary (74 rounds to 76), or at the node's end if rounding would
        // pass it.
        pos += child.length;
        pos = pos + 3 < nodeEnd ? (pos + 3) / 4 * 4 : nodeEnd;
        node.children.push_back(std::move(child));
    }
    return true;
}

}  // namespace

ResFile ParseResFile(const Bytes& bytes) {
    ResFile file;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        Reader in(bytes, pos, bytes.size());
        const std::uint32_t dataSize = in.U32();
        const std::uint32_t headerSize = in.U32();
        ResEntry entry;
        entry.type = in.NameOrOrd();
        entry.name = in.NameOrOrd();
        // Type and name strings vary in length, so the fixed fields after them start at the next
        // 4-byte boundary counted from the entry's start.
        in.Align4(pos);
        entry.dataVersion = in.U32();
        entry.memoryFlags = in.U16();
        entry.language = in.U16();
        entry.version = in.U32();
        entry.characteristics = in.U32();
        // The bytes read must equal the declared header size; on any failure the entries read so
        // far are kept along with the error.
        if (!in.ok() || in.pos() - pos != headerSize) {
            file.error = "resource header at " + std::to_string(pos) + " is malformed";
            return file;
        }
        Reader body(bytes, pos + headerSize, bytes.size());
        entry.data = body.Take(dataSize);
        if (!body.ok()) {
            file.error = "resource data at " + std::to_string(pos) + " runs past the end";
            return file;
        }
        // The next entry starts on a 4-byte boundary of the file, or at its end.
        body.Align4(0);
        pos = body.pos();
        file.entries.push_back(std::move(entry));
    }
    // Zero bytes, as ReadBytes gives for an unreadable file, end here.
    if (file.entries.empty()) file.error = "empty file";
    return file;
}

const ResEntry* FindResource(const ResFile& file, std::uint16_t type, std::uint16_t name) {
    for (const ResEntry& entry : file.entries)
        if (entry.type.ordinal == type && entry.name.ordinal == name) return &entry;
    return nullptr;
}

DialogEx ParseDialogEx(const Bytes& data) {
    DialogEx dialog;
    Reader in(data, 0, data.size());
    dialog.version = in.U16();
    dialog.signature = in.U16();
    dialog.helpId = in.U32();
    dialog.exStyle = in.U32();
    dialog.style = in.U32();
    dialog.itemCount = in.U16();
    dialog.x = in.S16();
    dialog.y = in.S16();
    dialog.width = in.S16();
    dialog.height = in.S16();
    dialog.menu = in.NameOrOrd();
    dialog.windowClass = in.NameOrOrd();
    dialog.caption = in.WideString();
    dialog.pointSize = in.U16();
    dialog.weight = in.U16();
    dialog.italic = in.U8();
    dialog.charset = in.U8();
    dialog.typeface = in.WideString();
    // One check after the whole header, relying on the sticky failure.
    if (!in.ok()) {
        dialog.error = "dialog header runs past the end";
        return dialog;
    }
    for (std::uint16_t i = 0; i < dialog.itemCount; ++i) {
        // Each item starts on a 4-byte boundary counted from the template's start.
        in.Align4(0);
        DialogItem item;
        item.helpId = in.U32();
        item.exStyle = in.U32();
        item.style = in.U32();
        item.x = in.S16();
        item.y = in.S16();
        item.width = in.S16();
        item.height = in.S16();
        item.id = static_cast<std::int32_t>(in.U32());
        item.windowClass = in.NameOrOrd();
        item.text = in.NameOrOrd();
        item.extraCount = in.U16();
        // The extra creation data is skipped, not kept.
        in.Take(item.extraCount);
        if (!in.ok()) {
            dialog.error = "dialog item " + std::to_string(i + 1) + " runs past the end";
            return dialog;
        }
        dialog.items.push_back(std::move(item));
    }
    dialog.trailingBytes = in.remaining();
    return dialog;
}

VersionRecord ParseVersionRecord(const Bytes& data) {
    VersionRecord record;
    // The root is returned even when parsing stops partway, so callers must check error.
    ParseNode(data, 0, data.size(), 0, record.root, record.error);
    return record;
}

std::string VersionText(const VersionNode& node) {
    std::string text;
    // Reads little-endian UTF-16 pairs up to the first null; an odd last byte is ignored, and any
    // character beyond ASCII becomes '?'.
    for (std::size_t i = 0; i + 1 < node.value.size(); i += 2) {
        const unsigned c = static_cast<unsigned>(node.value[i] | node.value[i + 1] << 8);
        if (c == 0) break;
        text.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    }
    return text;
}

}  // namespace quorvel::restest

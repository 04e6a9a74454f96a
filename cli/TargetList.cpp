#include "cli/TargetList.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

#include "core/DecimalText.h"

#include "fit/MediaPresets.h"
#include "fit/UploadLimits.h"

namespace quorvel::cli {

namespace {

using Row = std::vector<std::string>;

constexpr std::size_t kBytesColumn = 1;  // right-aligned, so that the digits line up
constexpr std::size_t kColumnGap = 2;

// The rows under two spaces each, every column but the last padded to its widest cell.
std::string AlignedRows(const std::vector<Row>& rows) {
    std::vector<std::size_t> widths;
    for (const Row& row : rows) {
        widths.resize(std::max(widths.size(), row.size()));
        for (std::size_t column = 0; column < row.size(); ++column)
            widths[column] = std::max(widths[column], row[column].size());
    }
    std::string out;
    for (const Row& row : rows) {
        std::string line = "  ";
        for (std::size_t column = 0; column < row.size(); ++column) {
            const std::string& cell = row[column];
            const std::size_t fill = widths[column] - cell.size();
            if (column == kBytesColumn) line.append(fill, ' ');
            line += cell;
            if (column + 1 == row.size()) break;
            if (column != kBytesColumn) line.append(fill, ' ');
            line.append(kColumnGap, ' ');
        }
        out += line + "\n";
    }
    return out;
}

std::string_view CarriageWords(fit::UploadCarriage carriage) {
    switch (carriage) {
        case fit::UploadCarriage::AS_IS:
            return "as is";
        case fit::UploadCarriage::BASE64_MAIL:
            return "base64 in mail";
    }
    return {};
}

}  // namespace

std::string TargetListText() {
    // The source last, being the longest, so that the columns before it stay narrow.
    std::vector<Row> limits = {{"key", "bytes", "limit", "carried", "checked", "name", "source"}};
    for (const fit::UploadLimit& limit : fit::kUploadLimits)
        limits.push_back({std::string(limit.key), IntegerText(fit::OfferedFileBytes(limit)),
                          std::string(limit.publishedLimit), std::string(CarriageWords(limit.carriage)),
                          std::string(limit.checked), std::string(limit.label), std::string(limit.source)});
    std::vector<Row> discs = {{"key", "bytes", "name"}};
    for (const fit::MediaPreset& medium : fit::kMediaPresets)
        discs.push_back(
            {std::string(medium.key), IntegerText(medium.largestFileBytes), std::string(medium.name)});
    return "Upload limits (--target takes a key or a name; bytes: the largest file offered):\n" +
           AlignedRows(limits) + "Discs (bytes: the largest single file on a blank):\n" + AlignedRows(discs);
}

}  // namespace quorvel::cli

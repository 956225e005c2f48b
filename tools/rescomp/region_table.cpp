/*
 * Compiles a band table into RGNDATA bytes. Lines are read in order: one 'bounds' line must come
 * before any band, and each band line gives a top, a bottom and its spans, each span becoming one
 * box sharing the band's top and bottom. Bands must not overlap and spans must rise left to right,
 * and the union of all boxes must equal the declared bounds exactly. rgnData is cleared and
 * written only after every check passes, so a failure leaves it as the caller passed it.
 */
#include "region_table.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <sstream>

namespace rescomp {

namespace {

// Four 32-bit fields plus the 16-byte bounding box; also written as dwSize.
constexpr uint32_t kHeaderSize = 32;
constexpr uint32_t kRectangles = 1; // RDH_RECTANGLES
// ToInt refuses any coordinate beyond plus or minus 1048576.
constexpr int kLargestCoordinate = 1 << 20;

struct Box {
    int left, top, right, bottom;
};

// Low byte first: 32 becomes 20 00 00 00.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(uint8_t(v >> shift));
    }
}

void PutBox(std::vector<uint8_t>& out, const Box& b) {
    // Negative coordinates go out as two's-complement bits through the cast, so -1 becomes FF FF
    // FF FF.
    Put32(out, uint32_t(b.left));
    Put32(out, uint32_t(b.top));
    Put32(out, uint32_t(b.right));
    Put32(out, uint32_t(b.bottom));
}

// The whole word must be one decimal integer; from_chars takes a leading '-' but not '+', so "+5"
// fails.
bool ToInt(std::string_view word, int& value) {
    long long v = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    if (ec != std::errc() || end != word.data() + word.size() || v < -kLargestCoordinate ||
        v > kLargestCoordinate) {
        return false;
    }
    value = int(v);
    return true;
}

// Fails at the end of the line as well as on a word that is not a number.
bool ReadInt(std::istringstream& in, int& value) {
    std::string word;
    return bool(in >> word) && ToInt(word, value);
}

// "left-right"; the left coordinate may carry its own sign.
bool ReadSpan(const std::string& word, int& left, int& right) {
    // Searching from index 1 lets a leading minus belong to left: "-5-10" gives -5 and 10, and
    // "3--2" gives 3 and -2.
    const size_t dash = word.find('-', 1);
    return dash != std::string::npos && ToInt(std::string_view(word).substr(0, dash), left) &&
           ToInt(std::string_view(word).substr(dash + 1), right);
}

} // namespace

bool CompileRegionTable(const std::string& text, std::vector<uint8_t>& rgnData,
                        std::string& error) {
    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    bool haveBounds = false;
    Box bounds{};
    std::vector<Box> boxes;
    // INT_MIN lets the first band start anywhere.
    int previousBottom = INT_MIN;
    while (std::getline(lines, line)) {
        ++lineNumber;
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(lineNumber) + ": " + why;
            return false;
        };
        // A '#' anywhere starts a comment that runs to the end of the line.
        if (const size_t hash = line.find('#'); hash != std::string::npos) {
            line.erase(hash);
        }
        if (line.find_first_not_of(" \t\r") == std::string::npos) {
            continue;
        }
        // Colons become spaces, so "0 81: 0-800" reads as the words 0, 81 and 0-800.
        std::replace(line.begin(), line.end(), ':', ' ');
        std::istringstream in(line);
        // Any line holding "bounds" is treated as the bounds line; it must start with that word,
        // appear once, come before every band and have right > left and bottom > top.
        if (line.find("bounds") != std::string::npos) {
            std::string word;
            in >> word;
            if (word != "bounds" || haveBounds || !boxes.empty() || !ReadInt(in, bounds.left) ||
                !ReadInt(in, bounds.top) || !ReadInt(in, bounds.right) ||
                !ReadInt(in, bounds.bottom) || bounds.right <= bounds.left ||
                bounds.bottom <= bounds.top) {
                return fail("expected one 'bounds left top right bottom' before the bands");
            }
            haveBounds = true;
            continue;
        }
        int top = 0, bottom = 0;
        if (!ReadInt(in, top) || !ReadInt(in, bottom) || bottom <= top) {
            return fail("expected 'top bottom: left-right ...' with top < bottom");
        }
        // A band may start exactly where the last one ended or below it, but never above, so bands
        // must be listed top to bottom.
        if (top < previousBottom) {
            return fail("band overlaps the band before it");
        }
        previousBottom = bottom;
        int previousRight = INT_MIN;
        int spans = 0;
        std::string word;
        while (in >> word) {
            int left = 0, right = 0;
            if (!ReadSpan(word, left, right) || right <= left) {
                return fail("expected spans 'left-right' with left < right, not '" + word + "'");
            }
            // Touching spans fail too: "0-5 5-9" is refused and must be written as "0-9".
            if (left <= previousRight) {
                return fail("spans must run left to right without touching");
            }
            previousRight = right;
            boxes.push_back({left, top, right, bottom});
            ++spans;
        }
        if (spans == 0) {
            return fail("expected spans 'left-right' after the band");
        }
    }
    if (!haveBounds || boxes.empty()) {
        error = "a region needs 'bounds' and at least one band";
        return false;
    }
    // Grows the first box into the union of every box.
    Box actual = boxes.front();
    for (const Box& b : boxes) {
        actual = {std::min(actual.left, b.left), std::min(actual.top, b.top),
                  std::max(actual.right, b.right), std::max(actual.bottom, b.bottom)};
    }
    // The bands must fill the bounds exactly: bounds 0 0 800 480 with bands ending at 479 fails
    // with the actual union in the message.
    if (actual.left != bounds.left || actual.top != bounds.top || actual.right != bounds.right ||
        actual.bottom != bounds.bottom) {
        error = "the bands fill (" + std::to_string(actual.left) + ", " +
                std::to_string(actual.top) + ", " + std::to_string(actual.right) + ", " +
                std::to_string(actual.bottom) + "), not the declared bounds";
        return false;
    }

    rgnData.clear();
    Put32(rgnData, kHeaderSize);
    Put32(rgnData, kRectangles);
    Put32(rgnData, uint32_t(boxes.size()));
    // nRgnSize is 16 bytes a rectangle: 3 boxes give 48.
    Put32(rgnData, uint32_t(boxes.size() * 16));
    PutBox(rgnData, bounds);
    // Boxes go out in reading order, which the band and span checks make top-then-left order.
    for (const Box& b : boxes) {
        PutBox(rgnData, b);
    }
    return true;
}

} // namespace rescomp

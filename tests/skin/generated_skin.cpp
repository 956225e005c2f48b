/*
 * Lists the bitmaps the skin build must produce and reads them back from SKIN_OUTPUT_DIR.
 * expected_bitmaps fixes library, id, size and shape; generated_path forms "library/id.extension";
 * generated_bytes reads that file; and generated_bitmap decodes it. Read and decode failures give
 * empty results instead of errors.
 */
#include "generated_skin.h"

#include "bmp_reader.h"
#include "file_bytes.h"

namespace skin::test {

const std::vector<ExpectedBitmap>& expected_bitmaps() {
    // The table is built once, on the first call, by the lambda that initialises the
    // function-local static.
    static const std::vector<ExpectedBitmap> all = [] {
        std::vector<ExpectedBitmap> list;
        for (int id = 147; id <= 150; ++id) {
            list.push_back({"corvina", id, 329, 48, Shape::opaque});
        }
        for (int id : {151, 152, 153, 155, 156, 157}) {
            list.push_back({"corvina", id, 50, 88, Shape::keyed});
        }
        list.push_back({"corvina", 159, 586, 378, Shape::opaque});
        // 176 and 177 are left out, so ids 160 to 181 give twenty 24 x 28 icons.
        for (int id = 160; id <= 181; ++id) {
            if (id != 176 && id != 177) {
                list.push_back({"corvina", id, 24, 28, Shape::opaque});
            }
        }
        list.push_back({"corvina", 183, 570, 283, Shape::opaque});
        list.push_back({"halvane", 501, 800, 480, Shape::opaque});
        list.push_back({"halvane", 502, 800, 72, Shape::opaque});
        for (int id = 503; id <= 518; ++id) {
            list.push_back({"halvane", id, 76, 80, Shape::keyed});
        }
        return list;
    }();
    return all;
}

std::string generated_path(const std::string& library, int id, const char* extension) {
    return std::string(SKIN_OUTPUT_DIR) + "/" + library + "/" + std::to_string(id) + extension;
}

std::vector<std::uint8_t> generated_bytes(const std::string& library, int id,
                                          const char* extension) {
    // An unreadable file gives no bytes rather than an error.
    return read_file_bytes(generated_path(library, id, extension))
        .value_or(std::vector<std::uint8_t>{});
}

IndexedImage generated_bitmap(const std::string& library, int id) {
    auto decoded = decode_bmp(generated_bytes(library, id));
    return decoded.ok() ? decoded.image : IndexedImage{};
}

} // namespace skin::test

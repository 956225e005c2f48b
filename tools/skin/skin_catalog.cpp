/*
 * Collects every skin bitmap into one list by calling each drawing function in turn; this order is
 * the order in which the files are later written.
 */
#include "skin_catalog.h"

#include "file_list_background.h"
#include "list_rows.h"
#include "main_background.h"
#include "media_buttons.h"
#include "page_buttons.h"
#include "restart_notice.h"
#include "row_icons.h"
#include "status_bar.h"

#include <iterator>

namespace skin {

namespace {
void append(std::vector<SkinBitmap>& all, std::vector<SkinBitmap> more)
{
    // Move iterators move each bitmap's strings and pixel vectors out of `more` instead of copying
    // them; `more` is discarded afterwards.
    all.insert(all.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}
}  // namespace

std::vector<SkinBitmap> draw_skin()
{
    std::vector<SkinBitmap> all;
    append(all, draw_list_rows());
    append(all, draw_page_buttons());
    all.push_back(draw_file_list_background());
    append(all, draw_row_icons());
    all.push_back(draw_restart_notice());
    all.push_back(draw_main_background());
    all.push_back(draw_status_bar());
    append(all, draw_media_buttons());
    return all;
}

}  // namespace skin

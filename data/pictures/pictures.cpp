/*
 * Joins the four registration lists into one vector, built on the first call and shared by later
 * ones.
 */
#include "pictures.h"

namespace art {

const std::vector<PictureSource>& all_pictures() {
    static const std::vector<PictureSource> all = [] {
        std::vector<PictureSource> v;
        for (auto list : {menu_pictures(), casino_pictures(), people_pictures(), range_pictures()})
            v.insert(v.end(), list.begin(), list.end());
        return v;
    }();
    return all;
}

}  // namespace art

/*
 * Reduces a true-colour picture to at most 16 colours of a 4096-colour grid, comparing colours in
 * Oklab. The palette is either given or built from the picture: a histogram feeds a weighted
 * median cut, k-means moves the centres, and they are then snapped to the grid and refined. Each
 * pixel is next mapped to the nearest entry, or to a two-colour Bayer mix planned once per
 * distinct colour. In transparent mode entry 0 is kept out of both steps. The table of grid
 * colours is made once per call and passed down, and it must be indexed with words below 4096.
 */
#include "piccvt/quantise.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numeric>
#include <unordered_map>
#include <vector>

namespace piccvt {
namespace {

// A colour in Oklab: l is lightness, a and b the two colour axes. The zero defaults matter,
// because the same type serves as a running sum.
struct Lab {
    double l = 0, a = 0, b = 0;
};

// Left squared, as ranking distances needs no root; colour_error() takes the root itself.
double dist2(const Lab& x, const Lab& y) {
    const double dl = x.l - y.l, da = x.a - y.a, db = x.b - y.b;
    return dl * dl + da * da + db * db;
}

// Undoes the sRGB curve, from 0-255 to linear light in 0-1. The curve has a straight piece near
// black, hence the two cases.
double to_linear(double c) {
    c /= 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Linear light goes through a matrix to three cone responses, a cube root each, and a second
// matrix. The inputs are doubles because plan_for() passes mixes that fall between whole levels.
Lab oklab(double r8, double g8, double b8) {
    const double r = to_linear(std::clamp(r8, 0.0, 255.0));
    const double g = to_linear(std::clamp(g8, 0.0, 255.0));
    const double b = to_linear(std::clamp(b8, 0.0, 255.0));
    const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
    const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
    const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
    return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
            1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
            0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

Lab oklab(const Rgba& c) { return oklab(c.r, c.g, c.b); }

// Every colour of the 4096-colour palette in Oklab, indexed by its 0GRB word.
std::vector<Lab> grid_colours() {
    std::vector<Lab> grid(4096);
    for (unsigned w = 0; w < 4096; ++w) grid[w] = oklab(grb_to_rgba(static_cast<std::uint16_t>(w)));
    return grid;
}

// Tries the whole grid, so the result is exact. On a tie the lower word stays, because the
// comparison is strict.
std::uint16_t nearest_grid(const std::vector<Lab>& grid, const Lab& target) {
    std::uint16_t best = 0;
    double best_d = std::numeric_limits<double>::max();
    for (unsigned w = 0; w < 4096; ++w) {
        const double d = dist2(grid[w], target);
        if (d < best_d) {
            best_d = d;
            best = static_cast<std::uint16_t>(w);
        }
    }
    return best;
}

// One distinct colour of the picture, with its number of pixels as the weight.
struct Entry {
    Lab lab;
    double weight = 0;
};

// Lets measure() and median_cut() treat the three coordinates by number.
double axis(const Lab& c, int k) { return k == 0 ? c.l : k == 1 ? c.a : c.b; }

// A half-open range of the shared entry vector, not a copy. Boxes never overlap, so sorting inside
// one leaves the others intact.
struct Box {
    std::size_t begin = 0, end = 0;
    double error = 0;   // weighted squared distance to the box mean
    int split_axis = 0;
};

Box measure(const std::vector<Entry>& es, std::size_t begin, std::size_t end) {
    Box box{begin, end, 0, 0};
    double w = 0;
    double sum[3] = {0, 0, 0}, sq[3] = {0, 0, 0};
    for (std::size_t i = begin; i < end; ++i)
        for (int k = 0; k < 3; ++k) {
            const double v = axis(es[i].lab, k);
            sum[k] += es[i].weight * v;
            sq[k] += es[i].weight * v * v;
        }
    for (std::size_t i = begin; i < end; ++i) w += es[i].weight;
    // Below zero so that axis 0 is taken even when a box has no spread at all.
    double best = -1;
    for (int k = 0; k < 3; ++k) {
        // The weighted squared distance to the mean, without a second pass. Weights 1 and 3 at 0
        // and 1 give sq 3, sum 3, w 4, so 3 - 9 / 4 = 0.75.
        const double var = w > 0 ? sq[k] - sum[k] * sum[k] / w : 0;
        box.error += var;
        if (var > best) {
            best = var;
            box.split_axis = k;
        }
    }
    return box;
}

// Median cut: the box of the largest error is split along its widest axis at the weighted median.
std::vector<Lab> median_cut(std::vector<Entry>& es, std::size_t wanted) {
    // The entries must not be empty: a box of no weight would make the centres below divide by
    // zero. choose_palette() returns before that case.
    std::vector<Box> boxes{measure(es, 0, es.size())};
    while (boxes.size() < wanted) {
        auto it = std::max_element(boxes.begin(), boxes.end(), [](const Box& x, const Box& y) {
            // A box of one entry ranks below any box that can be split, whatever its error. If
            // such a box still comes out on top, none can be split, and the loop ends with fewer
            // boxes than wanted.
            const bool xs = x.end - x.begin > 1, ys = y.end - y.begin > 1;
            if (xs != ys) return !xs;
            return x.error < y.error;
        });
        if (it->end - it->begin < 2) break;
        // A copy, because the box in the vector is overwritten below while its old end is still
        // needed.
        const Box box = *it;
        const int k = box.split_axis;
        std::sort(es.begin() + static_cast<std::ptrdiff_t>(box.begin), es.begin() + static_cast<std::ptrdiff_t>(box.end),
                  [k](const Entry& x, const Entry& y) { return axis(x.lab, k) < axis(y.lab, k); });
        double total = 0;
        for (std::size_t i = box.begin; i < box.end; ++i) total += es[i].weight;
        double acc = 0;
        std::size_t cut = box.begin + 1;
        // Stops short of the last entry so that both parts hold something. With weights 1, 1, 6
        // half the total is 4, which the first two never reach, and the cut falls just before the
        // third.
        for (std::size_t i = box.begin; i < box.end - 1; ++i) {
            acc += es[i].weight;
            cut = i + 1;
            if (acc >= total / 2) break;
        }
        *it = measure(es, box.begin, cut);
        // May move the vector's storage, so the iterator must not be used after this; the next
        // round searches afresh.
        boxes.push_back(measure(es, cut, box.end));
    }
    std::vector<Lab> centres;
    for (const Box& box : boxes) {
        Lab m;
        double w = 0;
        for (std::size_t i = box.begin; i < box.end; ++i) {
            m.l += es[i].weight * es[i].lab.l;
            m.a += es[i].weight * es[i].lab.a;
            m.b += es[i].weight * es[i].lab.b;
            w += es[i].weight;
        }
        // The weight is at least 1, as each box holds an entry and each entry counts at least one
        // pixel.
        centres.push_back({m.l / w, m.a / w, m.b / w});
    }
    return centres;
}

// Lloyd iterations over the histogram. `fixed` centres take part in the assignment but never move.
double kmeans(const std::vector<Entry>& es, std::vector<Lab>& centres, std::size_t fixed, int rounds,
              std::vector<std::size_t>* owner_out = nullptr) {
    std::vector<std::size_t> owner(es.size(), 0);
    double total = 0;
    // Makes rounds + 1 assignments but only rounds moves. The last assignment is not followed by a
    // move, so the returned error and the owners belong to the centres as the caller gets them.
    // With rounds 0 the call only measures.
    for (int round = 0; round <= rounds; ++round) {
        total = 0;
        for (std::size_t i = 0; i < es.size(); ++i) {
            double best = std::numeric_limits<double>::max();
            for (std::size_t c = 0; c < centres.size(); ++c) {
                const double d = dist2(es[i].lab, centres[c]);
                if (d < best) {
                    best = d;
                    owner[i] = c;
                }
            }
            total += best * es[i].weight;
        }
        if (round == rounds) break;
        std::vector<Lab> sum(centres.size());
        std::vector<double> w(centres.size(), 0);
        for (std::size_t i = 0; i < es.size(); ++i) {
            Lab& s = sum[owner[i]];
            s.l += es[i].weight * es[i].lab.l;
            s.a += es[i].weight * es[i].lab.a;
            s.b += es[i].weight * es[i].lab.b;
            w[owner[i]] += es[i].weight;
        }
        // A centre that no colour chose has no mean and stays where it is.
        for (std::size_t c = fixed; c < centres.size(); ++c)
            if (w[c] > 0) centres[c] = {sum[c].l / w[c], sum[c].a / w[c], sum[c].b / w[c]};
    }
    if (owner_out) *owner_out = owner;
    return total;
}

// Counts distinct colours by sorting packed 0xRRGGBB values and measuring runs of equal ones: 5,
// 5, 9 becomes two entries of weight 2 and 1. In transparent mode pixels below alpha 128 are left
// out, since they take no palette colour.
std::vector<Entry> histogram(const RgbaImage& image, bool transparent) {
    std::vector<std::uint32_t> colours;
    colours.reserve(image.pixels.size());
    for (const Rgba& p : image.pixels)
        if (!transparent || p.a >= 128) colours.push_back((std::uint32_t{p.r} << 16) | (std::uint32_t{p.g} << 8) | p.b);
    std::sort(colours.begin(), colours.end());
    std::vector<Entry> es;
    for (std::size_t i = 0; i < colours.size();) {
        std::size_t j = i;
        while (j < colours.size() && colours[j] == colours[i]) ++j;
        const std::uint32_t c = colours[i];
        es.push_back({oklab((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF), static_cast<double>(j - i)});
        i = j;
    }
    return es;
}

// A palette for the image: `fixed` leading entries given, the rest chosen.
picture::Palette choose_palette(const RgbaImage& image, const QuantiseOptions& options, const std::vector<Lab>& grid) {
    picture::Palette palette{};
    const bool entry0_fixed = options.transparent || options.colour0.has_value();
    // In transparent mode without a colour given, entry 0 is black. The mask keeps the word usable
    // as an index into the grid.
    if (entry0_fixed) palette[0] = options.colour0.value_or(0) & 0x0FFF;
    // With 8 colours and entry 0 fixed, 7 slots remain to be chosen; the clamp below keeps at
    // least one.
    const std::size_t first_free = entry0_fixed ? 1 : 0;
    // Only the entries the pixels may take are chosen; the rest repeat the last colour below.
    const std::size_t free_slots = std::clamp<std::size_t>(options.colours, first_free + 1, picture::kPaletteEntries) - first_free;

    std::vector<Entry> es = histogram(image, options.transparent);
    // Happens for a picture without pixels or with only transparent ones. Entries 1 to 15 are then
    // all zero.
    if (es.empty()) return palette;

    // The assignment may use entry 0 only when it is a visible colour of the picture.
    const std::size_t fixed_usable = (entry0_fixed && !options.transparent) ? 1 : 0;
    std::vector<Lab> centres;
    // Has to be pushed first, because kmeans() holds the leading centres still.
    if (fixed_usable) centres.push_back(grid[palette[0]]);
    for (const Lab& c : median_cut(es, free_slots)) centres.push_back(c);
    kmeans(es, centres, fixed_usable, 12);

    // Snap to the 4096 colours and refine: the centroids of what each snapped colour takes,
    // snapped again, keeping the best set seen.
    std::vector<std::uint16_t> best_words;
    double best_error = std::numeric_limits<double>::max();
    for (int round = 0; round < 6; ++round) {
        std::vector<std::uint16_t> words;
        std::vector<Lab> snapped;
        for (std::size_t c = 0; c < centres.size(); ++c) {
            // The fixed entry keeps its own word; the others move to the closest colour the grid
            // has.
            const std::uint16_t w = c < fixed_usable ? palette[0] : nearest_grid(grid, centres[c]);
            words.push_back(w);
            snapped.push_back(grid[w]);
        }
        // All centres fixed and no rounds: this only measures how well the snapped set serves the
        // picture.
        const double error = kmeans(es, snapped, snapped.size(), 0);
        if (error < best_error) {
            best_error = error;
            best_words = words;
        }
        // Restarts from the snapped colours and moves the free ones once to the mean of what they
        // took. The next round snaps these means, which can land on other grid colours. As this
        // may also make things worse, the best set is remembered apart.
        kmeans(es, centres = snapped, fixed_usable, 1);
    }
    // The fixed word is dropped here, as it already stands in palette[0].
    std::vector<std::uint16_t> chosen(best_words.begin() + static_cast<std::ptrdiff_t>(fixed_usable), best_words.end());
    // Puts the entries in order from dark to light. Several centres can snap to one word, so the
    // list may shrink when duplicates are removed.
    std::sort(chosen.begin(), chosen.end(), [&](std::uint16_t x, std::uint16_t y) { return grid[x].l < grid[y].l; });
    chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
    for (std::size_t i = 0; i < chosen.size() && first_free + i < picture::kPaletteEntries; ++i)
        palette[first_free + i] = chosen[i];
    // Unused entries repeat the last colour, so no pixel maps to them by accident of ties.
    for (std::size_t i = first_free + chosen.size(); i < picture::kPaletteEntries; ++i)
        palette[i] = chosen.empty() ? palette[0] : chosen.back();
    return palette;
}

// Thresholds from 0 to 63 in row order. A share of 0 is above none of them, so such a plan shows
// its first colour everywhere.
constexpr std::array<std::uint8_t, 64> kBayer8 = {
    0,  32, 8,  40, 2,  34, 10, 42, 48, 16, 56, 24, 50, 18, 58, 26, 12, 44, 4,  36, 14, 46,
    6,  38, 60, 28, 52, 20, 62, 30, 54, 22, 3,  35, 11, 43, 1,  33, 9,  41, 51, 19, 59, 27,
    49, 17, 57, 25, 15, 47, 7,  39, 13, 45, 5,  37, 63, 31, 55, 23, 61, 29, 53, 21};

// How a colour is shown: `b` on the `share` (0-64) of the 8x8 Bayer cells below it, `a` on
// the rest. A colour of the palette itself is a plan of share 0.
struct Plan {
    // Indices into the palette, not colours. With share 16, the cells with thresholds 0 to 15 show
    // b, a quarter of the block.
    std::uint8_t a = 0, b = 0, share = 0;
};

// The mix of two palette colours closest to the colour, mixed in sRGB as a gradient between them
// is drawn and compared in Oklab. Of mixes about as close, the pair nearer together wins, so a
// tone between two neighbours dithers between those two and not between colours further out
// that happen to average the same.
Plan plan_for(const Rgba& p, const picture::Palette& palette, std::size_t first, std::size_t end, const std::vector<Lab>& grid) {
    std::array<Rgba, picture::kPaletteEntries> rgb;
    for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = grb_to_rgba(palette[i]);
    // An exact palette colour returns at once, which keeps flat areas free of dots. On duplicate
    // entries the first one is used.
    for (std::size_t i = first; i < end; ++i)
        if (rgb[i].r == p.r && rgb[i].g == p.g && rgb[i].b == p.b) return {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i), 0};
    const Lab target = oklab(p);
    Plan best;
    double best_cost = std::numeric_limits<double>::max();
    // The inner loop starts at j = i, so each single colour is also tried, as a pair with no span
    // and share 0.
    for (std::size_t i = first; i < end; ++i)
        for (std::size_t j = i; j < end; ++j) {
            const double ar = rgb[i].r, ag = rgb[i].g, ab = rgb[i].b;
            const double dr = rgb[j].r - ar, dg = rgb[j].g - ag, db = rgb[j].b - ab;
            const double span = dr * dr + dg * dg + db * db;
            // Projects the colour onto the line between the two palette colours. For grey 51
            // between black and white t is 0.2, which becomes share 13 of 64. The test on span
            // avoids a division by zero for equal colours.
            const double t = span > 0 ? ((p.r - ar) * dr + (p.g - ag) * dg + (p.b - ab) * db) / span : 0;
            const int share = static_cast<int>(std::lround(std::clamp(t, 0.0, 1.0) * 64));
            // The cost is judged at the rounded share, the mix that will really be drawn, and not
            // at t.
            const double s = share / 64.0;
            // The factor is 0.5 for an even mix and close to 1 for a few scattered dots, so sparse
            // dots of a distant colour cost the most. A share of 0 or 64 shows one colour and
            // costs nothing extra.
            const double spread = share == 0 || share == 64 ? 0 : dist2(grid[palette[i]], grid[palette[j]]) * (std::abs(s - 0.5) + 0.5);
            const double cost = dist2(oklab(ar + s * dr, ag + s * dg, ab + s * db), target) + 0.003 * spread;
            if (cost < best_cost) {
                best_cost = cost;
                // A share of 64 is really the flat colour j, so it is stored as one, in the same
                // form as the other flat plans.
                best = share == 64 ? Plan{static_cast<std::uint8_t>(j), static_cast<std::uint8_t>(j), 0}
                                   : Plan{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(j), static_cast<std::uint8_t>(share)};
            }
        }
    return best;
}

}  // namespace

// The result has the size and row order of the source; padding to whole bytes is not done here.
// Indices start at 0, which is what transparent pixels keep.
IndexedImage quantise(const RgbaImage& image, const QuantiseOptions& options) {
    const std::vector<Lab> grid = grid_colours();
    IndexedImage out{image.width, image.height, std::vector<std::uint8_t>(image.pixels.size(), 0), {}};
    out.palette = options.fixed_palette ? *options.fixed_palette : choose_palette(image, options, grid);
    // A given palette may have bits set above the 12 used, and these words index the 4096-entry
    // grid below.
    for (auto& w : out.palette) w &= 0x0FFF;

    const std::size_t first = options.transparent ? 1 : 0;
    // Pixels may take entries from first up to but not including end. With 8 colours in
    // transparent mode these are 1 to 7; the clamp keeps the range from being empty.
    const std::size_t end = std::clamp<std::size_t>(options.colours, first + 1, picture::kPaletteEntries);
    std::array<Lab, picture::kPaletteEntries> pal_lab;
    for (std::size_t i = 0; i < pal_lab.size(); ++i) pal_lab[i] = grid[out.palette[i]];
    auto nearest = [&](const Rgba& p) {
        const Lab target = oklab(p);
        std::size_t best = first;
        double best_d = std::numeric_limits<double>::max();
        for (std::size_t i = first; i < end; ++i) {
            // Ties keep the lower index, so the repeats that fill up a chosen palette lose to the
            // entry they copy.
            const double d = dist2(target, pal_lab[i]);
            if (d < best_d) {
                best_d = d;
                best = i;
            }
        }
        return static_cast<std::uint8_t>(best);
    };
    // Pictures drawn in flat fills hold few colours: each is planned once.
    std::unordered_map<std::uint32_t, Plan> plans;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            Rgba p = image.at(x, y);
            const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x);
            if (options.transparent && p.a < 128) continue;   // stays colour 0
            if (!options.transparent && p.a < 255) {
                // A partly covered pixel of an opaque picture is seen over its colour 0.
                const Rgba under = grb_to_rgba(out.palette[0]);
                const auto over = [&](std::uint8_t top, std::uint8_t bottom) {
                    // Adding 127 rounds to the nearest level: 200 at alpha 128 over 0 is (25600 +
                    // 127) / 255 = 100.
                    return static_cast<std::uint8_t>((top * p.a + bottom * (255 - p.a) + 127) / 255);
                };
                // The new pixel is complete before it is assigned, so all three calls still read
                // the old alpha.
                p = {over(p.r, under.r), over(p.g, under.g), over(p.b, under.b), 255};
            }
            if (!options.dither) {
                out.indices[at] = nearest(p);
                continue;
            }
            // Alpha is left out of the key, because it no longer affects the colour at this point.
            const std::uint32_t key = (std::uint32_t{p.r} << 16) | (std::uint32_t{p.g} << 8) | p.b;
            auto it = plans.find(key);
            // A cached plan holds for the whole picture, as the palette and the usable range do
            // not change during the loop.
            if (it == plans.end()) it = plans.emplace(key, plan_for(p, out.palette, first, end, grid)).first;
            const Plan& plan = it->second;
            // The threshold depends only on the position, so areas of different colours share one
            // pattern grid and meet without a seam in it.
            out.indices[at] = kBayer8[static_cast<std::size_t>((y & 7) * 8 + (x & 7))] < plan.share ? plan.b : plan.a;
        }
    return out;
}

ColourError colour_error(const RgbaImage& a, const RgbaImage& b) {
    ColourError e;
    // Only the number of pixels is compared, not width and height. A mismatch or an empty image
    // returns the result as constructed, which also avoids dividing by zero below.
    if (a.pixels.empty() || a.pixels.size() != b.pixels.size()) return e;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) {
        const Rgba& x = a.pixels[i];
        const Rgba& y = b.pixels[i];
        // Alpha plays no part in either measure; a transparent source pixel is compared by its
        // stored colour.
        const double dr = x.r - y.r, dg = x.g - y.g, db = x.b - y.b;
        e.mean_rgb += std::sqrt(dr * dr + dg * dg + db * db);
        e.mean_oklab += std::sqrt(dist2(oklab(x), oklab(y)));
    }
    e.mean_rgb /= static_cast<double>(a.pixels.size());
    // Scaled by 100, as the report's label says, because Oklab distances are mostly small
    // fractions of 1.
    e.mean_oklab = 100 * e.mean_oklab / static_cast<double>(a.pixels.size());
    return e;
}

}  // namespace piccvt

#include "document/spatial_index.h"

#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <boost/iterator/function_output_iterator.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

namespace {

using BoostPoint = bg::model::point<double, 2, bg::cs::cartesian>;
using BoostBox = bg::model::box<BoostPoint>;

struct Payload {
    std::int64_t key = 0;
    CEntity* entity = nullptr;
    bool operator==(const Payload&) const = default;
};

using Value = std::pair<BoostBox, Payload>;
using Tree = bgi::rtree<Value, bgi::quadratic<16>>;

// The far tree's entries also carry the pixel size from which their far
// reach applies.
struct FarPayload {
    std::int64_t key = 0;
    CEntity* entity = nullptr;
    double from = 0.0;
    bool operator==(const FarPayload&) const = default;
};

using FarValue = std::pair<BoostBox, FarPayload>;
using FarTree = bgi::rtree<FarValue, bgi::quadratic<16>>;

// Entities hit within a narrower box than they draw are filed in trees of
// their own, one by each box, with their own reach in pixels.
struct NarrowPayload {
    std::int64_t key = 0;
    CEntity* entity = nullptr;
    double pixels = 0.0;
    // A near reach as TQueryExtent's, none when nearBelow is 0.
    double nearPixels = 0.0;
    double nearBelow = 0.0;
    bool operator==(const NarrowPayload&) const = default;
};

using NarrowValue = std::pair<BoostBox, NarrowPayload>;
using NarrowTree = bgi::rtree<NarrowValue, bgi::quadratic<16>>;

// Bands by the pixels an entity reaches beyond its box: most entities (thin
// pens) share the first, each queried with its bound; the last keeps the
// widest it has seen.
// Keys are spaced so that an entity inserted between two others gets a key
// between theirs without renumbering the rest.
constexpr std::int64_t kKeyStep = std::int64_t(1) << 20;

constexpr int kBands = 4;
constexpr double kBandPixels[kBands - 1] = {2.0, 8.0, 64.0};

// An entity that reaches more pixels only in views far out is filed by its
// near reach, and again in the far tree for those views.
bool HasFar(const TQueryExtent& q)
{
    return q.bounded && q.nearBelow > 0.0 && q.nearPixels < q.pixels;
}

double BandPixels(const TQueryExtent& q)
{
    return HasFar(q) ? q.nearPixels : q.pixels;
}

int BandOf(const TQueryExtent& q)
{
    if (!q.bounded)
        return -1;
    const double pixels = BandPixels(q);
    for (int b = 0; b < kBands - 1; ++b)
        if (pixels <= kBandPixels[b])
            return b;
    return kBands - 1;
}

BoostBox ToBoost(const TBox2D& b)
{
    return BoostBox(BoostPoint(b.minX, b.minY), BoostPoint(b.maxX, b.maxY));
}

bool Finite(const TBox2D& b)
{
    return std::isfinite(b.minX) && std::isfinite(b.minY) && std::isfinite(b.maxX) && std::isfinite(b.maxY);
}

// The entity's query extent at the drawing scale; anything unusable (or an
// entity that throws) leaves it unbounded, a candidate of every query.
// Within a TExtentUnitText of the index's unit text.
TQueryExtent Measure(const CEntity& entity, double drawingScale)
{
    TQueryExtent q;
    try {
        entity.NoteExtentDrawingScale(drawingScale);
        q = entity.GetQueryExtent();
    } catch (...) {
        return TQueryExtent{};
    }
    q.pixels = std::fabs(q.pixels);
    if (!q.bounded || !Finite(q.box) || !(q.box.minX <= q.box.maxX) || !(q.box.minY <= q.box.maxY) ||
        !std::isfinite(q.pixels))
        return TQueryExtent{};
    // A near reach that cannot be trusted: the full reach everywhere.
    if (!(q.nearBelow > 0.0) || !std::isfinite(q.nearBelow) || !(q.nearPixels >= 0.0) || !(q.nearPixels < q.pixels)) {
        q.nearPixels = 0.0;
        q.nearBelow = 0.0;
    }
    return q;
}

// Where an entity drawn without bounds can be hit; unbounded as well when
// unusable.
TQueryExtent MeasureHits(const CEntity& entity)
{
    TQueryExtent q;
    try {
        q = entity.GetHitQueryExtent();
    } catch (...) {
        return TQueryExtent{};
    }
    q.pixels = std::fabs(q.pixels);
    if (!q.bounded || !Finite(q.box) || !(q.box.minX <= q.box.maxX) || !(q.box.minY <= q.box.maxY) ||
        !std::isfinite(q.pixels))
        return TQueryExtent{};
    return q;
}

}  // namespace

struct TSpatialIndex::Impl {
    struct Entry {
        CEntity* entity = nullptr;
        std::int64_t key = 0;
        TQueryExtent extent;
        int band = -1;
        // Filed in the narrow trees (hits within a narrower box).
        bool narrow = false;
    };

    std::vector<Entry> entries;
    std::array<Tree, kBands> trees;
    // Entities drawn without bounds, with where they can be hit.
    struct Unbounded {
        CEntity* entity = nullptr;
        TQueryExtent hits;
    };
    std::map<std::int64_t, Unbounded> unbounded;
    // Entities hit within a narrower box than they draw: by what they draw
    // (queries of the view) and by where they are hit (picks and snaps);
    // the key's hit extent as filed. Reaches only grow until the next
    // packing.
    NarrowTree drawn;
    NarrowTree hit;
    std::map<std::int64_t, TQueryExtent> narrowHits;
    double drawnWidestPixels = 0.0;
    double hitWidestPixels = 0.0;
    double widestPixels = 0.0;  // of the last band
    // Entities with a wider reach far out; the key's entry holds the pixel
    // size from which it applies. Bounds only grow until the next packing.
    FarTree far;
    double farWidestPixels = 0.0;
    double farFrom = std::numeric_limits<double>::infinity();
    std::int64_t frontKey = 0;
    std::int64_t backKey = -1;
    double drawingScale = 1.0;
    QString unitText;
    bool built = false;

    // The hit extent of an entity to be filed in the narrow trees; false
    // when it is filed as usual (no narrower hits, or ones it cannot trust).
    static bool NarrowHits(const Entry& e, TQueryExtent& hits)
    {
        if (e.band < 0 || !e.entity || !e.entity->HitsNarrowerThanDrawn())
            return false;
        hits = MeasureHits(*e.entity);
        const TBox2D& in = hits.box;
        const TBox2D& out = e.extent.box;
        return hits.bounded && !(hits.nearBelow > 0.0) && hits.pixels <= BandPixels(e.extent) && in.minX >= out.minX &&
               in.minY >= out.minY && in.maxX <= out.maxX && in.maxY <= out.maxY;
    }

    static NarrowValue DrawnOf(const Entry& e)
    {
        const bool far = HasFar(e.extent);
        return NarrowValue(ToBoost(e.extent.box), NarrowPayload{e.key, e.entity, e.extent.pixels,
                                                                far ? e.extent.nearPixels : 0.0,
                                                                far ? e.extent.nearBelow : 0.0});
    }

    static NarrowValue HitOf(const Entry& e, const TQueryExtent& hits)
    {
        return NarrowValue(ToBoost(hits.box), NarrowPayload{e.key, e.entity, hits.pixels});
    }

    void NoteNarrow(const Entry& e, const TQueryExtent& hits)
    {
        narrowHits[e.key] = hits;
        drawnWidestPixels = std::max(drawnWidestPixels, e.extent.pixels);
        hitWidestPixels = std::max(hitWidestPixels, hits.pixels);
    }

    // Each entity's box taken again, those that changed into changed;
    // false when the list no longer matches the entries.
    [[gnu::noinline]] bool MeasureChanges(TOwnedEntitySpan list, double scale,
                                          std::vector<std::pair<std::size_t, TQueryExtent>>& changed)
    {
        for (std::size_t i = 0; i < list.size(); ++i) {
            const Entry& e = entries[i];
            if (e.entity != list[i].get())
                return false;
            if (!e.entity)
                continue;
            TQueryExtent q = Measure(*e.entity, scale);
            if (!(q == e.extent))
                changed.emplace_back(i, q);
            else if (e.band < 0 && !(MeasureHits(*e.entity) == unbounded[e.key].hits))
                changed.emplace_back(i, q);
            else if (e.narrow && !(MeasureHits(*e.entity) == narrowHits[e.key]))
                changed.emplace_back(i, q);
        }
        return true;
    }

    // Sorts an entry to where it is filed, noting the reaches: among the
    // unbounded, into the narrow trees (what it draws, where it is hit), or
    // into its band and, reaching far out, the far tree. The sinks take the
    // values: inserted one by one or gathered for packing.
    template <typename NarrowSink, typename BandSink, typename FarSink>
    void Route(Entry& e, NarrowSink narrowSink, BandSink bandSink, FarSink farSink)
    {
        if (e.band < 0) {
            unbounded.emplace(e.key, Unbounded{e.entity, e.entity ? MeasureHits(*e.entity) : TQueryExtent{}});
            return;
        }
        TQueryExtent hits;
        e.narrow = NarrowHits(e, hits);
        if (e.narrow) {
            narrowSink(DrawnOf(e), HitOf(e, hits));
            NoteNarrow(e, hits);
            return;
        }
        bandSink(e.band, Value(ToBoost(e.extent.box), Payload{e.key, e.entity}));
        if (e.band == kBands - 1)
            widestPixels = std::max(widestPixels, BandPixels(e.extent));
        if (HasFar(e.extent)) {
            farSink(FarOf(e));
            NoteFar(e.extent);
        }
    }

    void Place(Entry& e)
    {
        Route(
            e,
            [this](const NarrowValue& d, const NarrowValue& h) {
                drawn.insert(d);
                hit.insert(h);
            },
            [this](int band, const Value& v) { trees[band].insert(v); }, [this](const FarValue& v) { far.insert(v); });
    }

    void Unplace(const Entry& e)
    {
        if (e.band < 0) {
            unbounded.erase(e.key);
            return;
        }
        if (e.narrow) {
            const auto it = narrowHits.find(e.key);
            drawn.remove(DrawnOf(e));
            if (it != narrowHits.end()) {
                hit.remove(HitOf(e, it->second));
                narrowHits.erase(it);
            }
            return;
        }
        trees[e.band].remove(Value(ToBoost(e.extent.box), Payload{e.key, e.entity}));
        if (HasFar(e.extent))
            far.remove(FarOf(e));
    }

    static FarValue FarOf(const Entry& e)
    {
        return FarValue(ToBoost(e.extent.box), FarPayload{e.key, e.entity, e.extent.nearBelow});
    }

    void NoteFar(const TQueryExtent& q)
    {
        farWidestPixels = std::max(farWidestPixels, q.pixels);
        farFrom = std::min(farFrom, q.nearBelow);
    }

    // Packs every tree from the entries as they are.
    void FileAll()
    {
        std::array<std::vector<Value>, kBands> values;
        std::vector<FarValue> farValues;
        std::vector<NarrowValue> drawnValues, hitValues;
        unbounded.clear();
        narrowHits.clear();
        widestPixels = 0.0;
        farWidestPixels = 0.0;
        farFrom = std::numeric_limits<double>::infinity();
        drawnWidestPixels = 0.0;
        hitWidestPixels = 0.0;
        for (Entry& e : entries)
            Route(
                e,
                [&](const NarrowValue& d, const NarrowValue& h) {
                    drawnValues.push_back(d);
                    hitValues.push_back(h);
                },
                [&](int band, const Value& v) { values[band].push_back(v); },
                [&](const FarValue& v) { farValues.push_back(v); });
        for (int b = 0; b < kBands; ++b)
            trees[b] = Tree(values[b].begin(), values[b].end());
        far = FarTree(farValues.begin(), farValues.end());
        drawn = NarrowTree(drawnValues.begin(), drawnValues.end());
        hit = NarrowTree(hitValues.begin(), hitValues.end());
    }

    // Appends the keys of the narrow tree's entries whose own reach (base +
    // pixels x perPixel, drawing units) meets the box: by what they draw,
    // or for hits only by where they are hit.
    [[gnu::noinline]] void NarrowKeys(const TBox2D& b, double size, double base, double perPixel, bool hitsOnly,
                                      std::vector<std::int64_t>& keys) const
    {
        const double widest = base + (hitsOnly ? hitWidestPixels : drawnWidestPixels) * perPixel;
        const BoostBox query(BoostPoint(b.minX - widest, b.minY - widest), BoostPoint(b.maxX + widest, b.maxY + widest));
        (hitsOnly ? hit : drawn)
            .query(bgi::intersects(query), boost::make_function_output_iterator([&](const NarrowValue& v) {
                       const double pixels = size < v.second.nearBelow ? v.second.nearPixels : v.second.pixels;
                       const double reach = base + pixels * perPixel;
                       const BoostBox& e = v.first;
                       if (e.min_corner().get<0>() > b.maxX + reach || e.max_corner().get<0>() < b.minX - reach ||
                           e.min_corner().get<1>() > b.maxY + reach || e.max_corner().get<1>() < b.minY - reach)
                           return;
                       keys.push_back(v.second.key);
                   }));
    }

    double BandReach(int band) const { return band < kBands - 1 ? kBandPixels[band] : widestPixels; }
};

TSpatialIndex::TSpatialIndex() : impl_(std::make_unique<Impl>()) {}

TSpatialIndex::~TSpatialIndex() = default;

bool TSpatialIndex::Built() const
{
    return impl_->built;
}

void TSpatialIndex::Invalidate()
{
    Impl& d = *impl_;
    d.built = false;
    d.entries.clear();
    d.entries.shrink_to_fit();
    for (Tree& t : d.trees)
        t.clear();
    d.far.clear();
    d.unbounded.clear();
    d.drawn.clear();
    d.hit.clear();
    d.narrowHits.clear();
}

std::size_t TSpatialIndex::Size() const
{
    return impl_->entries.size();
}

double TSpatialIndex::DrawingScale() const
{
    return impl_->drawingScale;
}

const QString& TSpatialIndex::UnitText() const
{
    return impl_->unitText;
}

void TSpatialIndex::Build(TOwnedEntitySpan list, double drawingScale, const QString& unitText)
{
    Impl& d = *impl_;
    const TExtentUnitText unit(unitText);
    d.entries.clear();
    d.entries.reserve(list.size());
    d.drawingScale = drawingScale;
    d.unitText = unitText;
    std::int64_t key = 0;
    for (const auto& owned : list) {
        Impl::Entry e;
        e.entity = owned.get();
        e.key = key;
        key += kKeyStep;
        if (e.entity)
            e.extent = Measure(*e.entity, drawingScale);
        e.band = BandOf(e.extent);
        d.entries.push_back(e);
    }
    d.frontKey = 0;
    d.backKey = key - kKeyStep;
    d.FileAll();
    d.built = true;
}

std::size_t TSpatialIndex::Refresh(TOwnedEntitySpan list, double drawingScale, const QString& unitText)
{
    Impl& d = *impl_;
    if (!d.built || list.size() != d.entries.size() || !(drawingScale == d.drawingScale) || unitText != d.unitText) {
        Build(list, drawingScale, unitText);
        return list.size();
    }
    std::vector<std::pair<std::size_t, TQueryExtent>> changed;
    bool matches = false;
    {
        const TExtentUnitText unit(unitText);
        matches = d.MeasureChanges(list, drawingScale, changed);
    }
    // The list was changed behind the index's back: start over.
    if (!matches) {
        Build(list, drawingScale, unitText);
        return list.size();
    }
    // Many changes (a move of everything): packing anew beats one by one.
    const bool repack = changed.size() > 1024 && changed.size() > list.size() / 8;
    for (auto& [i, q] : changed) {
        Impl::Entry& e = d.entries[i];
        if (!repack)
            d.Unplace(e);
        e.extent = q;
        e.band = BandOf(q);
        if (!repack)
            d.Place(e);
    }
    if (repack)
        d.FileAll();
    return changed.size();
}

void TSpatialIndex::Append(CEntity* entity)
{
    Impl& d = *impl_;
    if (!d.built)
        return;
    const TExtentUnitText unit(d.unitText);
    Impl::Entry e;
    e.entity = entity;
    e.key = d.backKey += kKeyStep;
    if (entity)
        e.extent = Measure(*entity, d.drawingScale);
    e.band = BandOf(e.extent);
    d.Place(e);
    d.entries.push_back(e);
}

void TSpatialIndex::InsertAt(std::size_t position, CEntity* entity)
{
    Impl& d = *impl_;
    if (!d.built)
        return;
    const TExtentUnitText unit(d.unitText);
    if (position >= d.entries.size()) {
        if (position == d.entries.size())
            Append(entity);
        else
            Invalidate();
        return;
    }
    const std::int64_t after = d.entries[position].key;
    const std::int64_t before = position > 0 ? d.entries[position - 1].key : after - 2 * kKeyStep;
    // No key left between the neighbours: the next use builds anew.
    if (after - before < 2) {
        Invalidate();
        return;
    }
    Impl::Entry e;
    e.entity = entity;
    e.key = before + (after - before) / 2;
    if (position == 0)
        d.frontKey = e.key;
    if (entity)
        e.extent = Measure(*entity, d.drawingScale);
    e.band = BandOf(e.extent);
    d.Place(e);
    d.entries.insert(d.entries.begin() + std::ptrdiff_t(position), e);
}

void TSpatialIndex::EraseAt(std::size_t position)
{
    Impl& d = *impl_;
    if (!d.built)
        return;
    if (position >= d.entries.size()) {
        Invalidate();
        return;
    }
    d.Unplace(d.entries[position]);
    d.entries.erase(d.entries.begin() + std::ptrdiff_t(position));
}

void TSpatialIndex::EraseFlagged(const std::vector<bool>& flagged)
{
    Impl& d = *impl_;
    if (!d.built)
        return;
    if (flagged.size() != d.entries.size()) {
        Invalidate();
        return;
    }
    std::size_t kept = 0;
    std::size_t dropped = 0;
    for (std::size_t i = 0; i < flagged.size(); ++i)
        dropped += flagged[i] ? 1 : 0;
    const bool repack = dropped > 1024 && dropped > d.entries.size() / 8;
    for (std::size_t i = 0; i < d.entries.size(); ++i) {
        if (flagged[i]) {
            if (!repack)
                d.Unplace(d.entries[i]);
            continue;
        }
        d.entries[kept++] = d.entries[i];
    }
    d.entries.resize(kept);
    if (repack)
        d.FileAll();
}

void TSpatialIndex::MoveToBack(std::size_t position)
{
    Impl& d = *impl_;
    if (!d.built)
        return;
    if (position >= d.entries.size()) {
        Invalidate();
        return;
    }
    Impl::Entry& e = d.entries[position];
    d.Unplace(e);
    e.key = d.backKey += kKeyStep;
    d.Place(e);
    const auto it = d.entries.begin() + std::ptrdiff_t(position);
    std::rotate(it, it + 1, d.entries.end());
}

void TSpatialIndex::MoveToFront(std::size_t position)
{
    Impl& d = *impl_;
    if (!d.built)
        return;
    if (position >= d.entries.size()) {
        Invalidate();
        return;
    }
    Impl::Entry& e = d.entries[position];
    d.Unplace(e);
    e.key = d.frontKey -= kKeyStep;
    d.Place(e);
    const auto it = d.entries.begin() + std::ptrdiff_t(position);
    std::rotate(d.entries.begin(), it, it + 1);
}

bool TSpatialIndex::FiledExtent(std::size_t position, TQueryExtent& out) const
{
    const Impl& d = *impl_;
    out = TQueryExtent{};
    if (!d.built || position >= d.entries.size())
        return false;
    out = d.entries[position].extent;
    return out.bounded;
}

void TSpatialIndex::QueryPositions(const TBox2D& box, double pixelSize, double extraPixels, double pixelScale,
                                   double slack, std::vector<std::size_t>& out, bool hitsOnly) const
{
    const Impl& d = *impl_;
    out.clear();
    const bool usable = Finite(box) && std::isfinite(pixelSize) && std::isfinite(extraPixels) &&
                        std::isfinite(pixelScale) && std::isfinite(slack);
    const TBox2D b{std::min(box.minX, box.maxX), std::min(box.minY, box.maxY), std::max(box.minX, box.maxX),
                   std::max(box.minY, box.maxY)};
    std::array<BoostBox, kBands> queries;
    BoostBox farQuery;
    const double size = std::fabs(pixelSize);
    // Far reaches of the entities whose own limit this pixel size reaches.
    const bool farOut = !d.far.empty() && size >= d.farFrom;
    const auto grown = [&](double pixels) {
        const double reach = (std::fabs(extraPixels) + pixels * std::fabs(pixelScale)) * size + std::fabs(slack);
        return BoostBox(BoostPoint(b.minX - reach, b.minY - reach), BoostPoint(b.maxX + reach, b.maxY + reach));
    };
    // A box over everything (the whole drawing in view) takes every entry
    // in list order, without a search.
    bool everything = !usable;
    if (usable) {
        everything = true;
        for (int band = 0; band < kBands; ++band) {
            queries[band] = grown(d.BandReach(band));
            if (!d.trees[band].empty() && !bg::covered_by(d.trees[band].bounds(), queries[band]))
                everything = false;
        }
        if (!d.drawn.empty() && !bg::covered_by(d.drawn.bounds(), grown(d.drawnWidestPixels)))
            everything = false;
        if (farOut)
            farQuery = grown(d.farWidestPixels);
    }
    if (everything) {
        out.resize(d.entries.size());
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] = i;
        return;
    }
    std::vector<std::int64_t> keys;
    for (int band = 0; band < kBands; ++band) {
        const Tree& tree = d.trees[band];
        if (tree.empty())
            continue;
        tree.query(bgi::intersects(queries[band]), boost::make_function_output_iterator([&keys](const Value& v) {
                       keys.push_back(v.second.key);
                   }));
    }
    // Entities hit within a narrower box: picks and snaps take them by it.
    if (!(hitsOnly ? d.hit : d.drawn).empty())
        d.NarrowKeys(b, size, std::fabs(extraPixels) * size + std::fabs(slack), std::fabs(pixelScale) * size,
                     hitsOnly, keys);
    const std::size_t near = keys.size();
    if (farOut)
        d.far.query(bgi::intersects(farQuery), boost::make_function_output_iterator([&keys, size](const FarValue& v) {
                        if (size >= v.second.from)
                            keys.push_back(v.second.key);
                    }));
    for (const auto& [key, entry] : d.unbounded) {
        if (hitsOnly && entry.hits.bounded) {
            const BoostBox reach = grown(entry.hits.pixels);
            if (!bg::intersects(ToBoost(entry.hits.box), reach))
                continue;
        }
        keys.push_back(key);
    }
    std::sort(keys.begin(), keys.end());
    // Far entries are in a band tree too.
    if (keys.size() > near)
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    // Keys grow with the list order. A list not reordered since it was
    // built keeps its keys a step apart, so a key's position is first
    // guessed from the front key; otherwise it is searched from the last
    // one found, by doubling strides and then bisection.
    out.reserve(keys.size());
    const std::size_t n = d.entries.size();
    if (n == 0)
        return;
    const std::int64_t first = d.entries.front().key;
    const auto keyLess = [](const Impl::Entry& e, std::int64_t k) { return e.key < k; };
    std::size_t from = 0;
    for (const std::int64_t key : keys) {
        if (key >= first && (key - first) % kKeyStep == 0) {
            const std::int64_t guess = (key - first) / kKeyStep;
            if (guess < std::int64_t(n) && std::size_t(guess) >= from && d.entries[std::size_t(guess)].key == key) {
                out.push_back(std::size_t(guess));
                from = std::size_t(guess) + 1;
                continue;
            }
        }
        std::size_t lo = from;
        std::size_t stride = 1;
        std::size_t hi = from;
        while (hi < n && d.entries[hi].key < key) {
            lo = hi + 1;
            hi = from + stride;
            stride *= 2;
        }
        hi = std::min(hi, n);
        const auto it = std::lower_bound(d.entries.begin() + std::ptrdiff_t(lo), d.entries.begin() + std::ptrdiff_t(hi),
                                         key, keyLess);
        from = std::size_t(it - d.entries.begin());
        if (from < n && d.entries[from].key == key)
            out.push_back(from++);
    }
}

void TSpatialIndex::Query(const TBox2D& box, double pixelSize, double extraPixels, double pixelScale, double slack,
                          TEntityList& out, bool hitsOnly) const
{
    std::vector<std::size_t> positions;
    QueryPositions(box, pixelSize, extraPixels, pixelScale, slack, positions, hitsOnly);
    out.reserve(out.size() + positions.size());
    for (const std::size_t i : positions)
        if (CEntity* e = impl_->entries[i].entity)
            out.push_back(e);
}

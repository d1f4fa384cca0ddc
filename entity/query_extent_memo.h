// Derived data of an entity remembered with everything it is made from: the
// entity's own record (what Save writes) and whatever else the caller adds
// (the drawing scale texts are measured at). Tools and dialogs write fields
// directly, so the key is written anew into a scratch buffer and compared on
// every use, and a change simply misses. Copies start empty.
#pragma once

#include <QByteArray>

#include <memory>
#include <string_view>
#include <utility>

#include "entity/entity.h"
#include "entity/entity_list.h"
#include "platform/binary_file.h"

class TRecordKey {
public:
    TRecordKey() = default;
    TRecordKey(const TRecordKey&) {}
    TRecordKey& operator=(const TRecordKey&)
    {
        Forget();
        return *this;
    }

    // True when the entity's record and context are the kept key; otherwise
    // the key is forgotten and the fresh one waits in `fresh` for Keep. Only
    // a miss allocates.
    template <typename Context>
    bool Matches(const CEntity& entity, Context context, QByteArray& fresh)
    {
        thread_local platform::BinaryWriter scratch;
        scratch.Rewind();
        entity.Save(scratch);
        context(scratch);
        const std::string_view bytes = scratch.Written();
        if (valid_ && std::string_view(key_.constData(), std::size_t(key_.size())) == bytes)
            return true;
        valid_ = false;
        // Copied out now: making the data may use the scratch buffer again.
        fresh = QByteArray(bytes.data(), qsizetype(bytes.size()));
        return false;
    }
    void Keep(QByteArray fresh)
    {
        key_ = std::move(fresh);
        valid_ = true;
    }
    void Forget()
    {
        valid_ = false;
        key_.clear();
    }

private:
    bool valid_ = false;
    QByteArray key_;
};

class TQueryExtentMemo {
public:
    // context(BinaryWriter&) writes the rest of the key; compute() makes
    // the extent when the key differs from the remembered one.
    template <typename Context, typename Compute>
    TQueryExtent Get(const CEntity& entity, Context context, Compute compute)
    {
        QByteArray fresh;
        if (key_.Matches(entity, context, fresh))
            return extent_;
        extent_ = compute();
        key_.Keep(std::move(fresh));
        return extent_;
    }

    void Forget() { key_.Forget(); }

private:
    TRecordKey key_;
    TQueryExtent extent_;
};

// Any data derived from an entity's record alone, made on first use and
// kept until the record changes. Copies start empty.
template <typename T>
class TRecordMemo {
public:
    TRecordMemo() = default;
    TRecordMemo(const TRecordMemo&) {}
    TRecordMemo& operator=(const TRecordMemo&)
    {
        key_.Forget();
        value_.reset();
        return *this;
    }

    template <typename Build>
    const T& Get(const CEntity& entity, Build build)
    {
        QByteArray fresh;
        if (key_.Matches(entity, [](platform::BinaryWriter&) {}, fresh))
            return *value_;
        value_ = std::make_unique<T>();
        build(*value_);
        key_.Keep(std::move(fresh));
        return *value_;
    }

private:
    TRecordKey key_;
    std::unique_ptr<T> value_;
};

// The pieces a symbol draws and is hit by (plain entities carrying its
// attributes), built from its record alone and kept until it changes.
using TPiecesMemo = TRecordMemo<TOwnedEntityList>;

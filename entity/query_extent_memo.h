// A query extent remembered with everything it is made from: the entity's
// own record (what Save writes) and whatever else the caller adds (the
// drawing scale texts are measured at). Fields are written directly, so
// the key is made anew and compared on every use and a change simply
// misses. Copies start empty.
#pragma once

#include <QByteArray>

#include <utility>

#include "entity/entity.h"
#include "platform/binary_file.h"

class TQueryExtentMemo {
public:
    TQueryExtentMemo() = default;
    TQueryExtentMemo(const TQueryExtentMemo&) {}
    TQueryExtentMemo& operator=(const TQueryExtentMemo&)
    {
        Forget();
        return *this;
    }

    // context(BinaryWriter&) writes the rest of the key; compute() makes
    // the extent when the key differs from the remembered one.
    template <typename Context, typename Compute>
    TQueryExtent Get(const CEntity& entity, Context context, Compute compute)
    {
        platform::BinaryWriter key;
        key.Reserve(valid_ ? key_.size() + 16 : 256);
        entity.Save(key);
        context(key);
        QByteArray bytes = key.TakeBuffer();
        if (valid_ && bytes == key_)
            return extent_;
        valid_ = false;
        extent_ = compute();
        key_ = std::move(bytes);
        valid_ = true;
        return extent_;
    }

    void Forget()
    {
        valid_ = false;
        key_.clear();
    }

private:
    bool valid_ = false;
    QByteArray key_;
    TQueryExtent extent_;
};

// Saving a drawing's selection into a library: the drawing checks what it
// can (the index file exists, something is selected) and makes the block;
// choosing the category and the name is a dialog, which the app installs
// here as a runner (tests install their own).
#pragma once

#include <QString>
#include <functional>

class CZuhe;

// Offers the block to the library of the index file, starting at the
// category index; true when the block was added to a category.
using TLibrarySaveRunner = std::function<bool(const QString& databasePath, int categoryIndex, CZuhe& block)>;
// Installs a runner (empty: nothing can be saved) and returns the previous.
TLibrarySaveRunner SetLibrarySaveRunner(TLibrarySaveRunner runner);

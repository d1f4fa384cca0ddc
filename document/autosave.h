// The autosave ring and its gate.
//
// Files "pmtbaktmp" N ".pmt" (N from 1 to 15) in the folder "自动保存文件"
// of the data folder. Each write takes the lowest free number and, only
// once the new file is complete, deletes the next-numbered one, so the ring
// keeps at most 14 files and a failed write never costs an old copy.
// Writing never touches the window's drawing: no path, no saved mark. A
// file an open window shows is never removed: the ring passes over it.
//
// The window's use after each snapshot it pushes:
//     saver.WriteIfDue(gate, [&](const QString& p) { return ring.At(0).WriteFile(p); });
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class Tpmtgra;

// The main window's 120-second gate (its timer TimeSave): closed after each
// autosave, open again once the period has passed since. The clock is
// injectable (milliseconds, any steady origin).
class TAutoSaveGate {
public:
    using Clock = std::function<qint64()>;
    static constexpr qint64 kPeriodMs = 120000;

    // Closed from the start, as the timer runs from program start.
    explicit TAutoSaveGate(Clock clock = {});

    bool IsOpen() const;
    // Restart the period (after an autosave).
    void Close();
    // Open at once (the timer's tick).
    void Open() { open_ = true; }

private:
    qint64 Now() const;

    Clock clock_;
    qint64 closedAt_ = 0;
    bool open_ = false;
};

class TAutoSaver {
public:
    static constexpr int kRingSize = 15;
    using Writer = std::function<bool(const QString& path)>;
    // The files open windows show (and the one being opened), asked at
    // each write.
    using KeptFiles = std::function<QStringList()>;

    // Empty folder: the data folder's "自动保存文件".
    explicit TAutoSaver(QString folder = QString());

    QString Folder() const;
    void SetKeptFiles(KeptFiles files) { keptFiles_ = std::move(files); }
    // Whether the file lies in the ring's folder: a drawing there is saved
    // only under a new name, and never listed among the recent files.
    bool Holds(const QString& path) const;

    // Creates the folder, writes the next ring file with write(path) and
    // then removes the next-numbered file. The first failure after a
    // success (or after start) is reported once through ShowWarning; later
    // ones are not, until a write succeeds again. Returns the path written,
    // or an empty text.
    QString Write(const Writer& write);
    // The drawing's file record; the drawing's marks are left alone.
    QString Write(const Tpmtgra& drawing);

    // The window's step after an undo snapshot: when the gate is open,
    // write and close it (also after a failure: at most one try a period).
    QString WriteIfDue(TAutoSaveGate& gate, const Writer& write);

private:
    QString folder_;
    KeptFiles keptFiles_;
    bool failureReported_ = false;
};

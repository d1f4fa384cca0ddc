// Page-setup dialog: a common paper size and the orientation of a drawing.
// Works on its own copy of the values; the caller reads them back after OK.
#pragma once

#include <QDialog>
#include <QString>

#include "document/page_settings.h"

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QPushButton;
class QToolButton;
class TKvPrinter;

class TfmPrtdevSet : public QDialog {
    Q_OBJECT
public:
    TfmPrtdevSet(QWidget* owner, int paperId, int orientation, const QString& paperName,
                 TKvPrinter* printer);

    int PaperId() const { return paperId_; }
    int Orientation() const { return orientation_; }
    const QString& PaperName() const { return paperName_; }
    KvPrintDevMode Settings() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowKeptValues();
    int RadioIndex() const;
    void SetRadioIndex(int index);
    void ChoosePrinter();
    void OtherPaper();
    void Confirm();

    TKvPrinter* printer_;
    int paperId_;
    int orientation_;
    QString paperName_;

    QComboBox* cbbPageSize_ = nullptr;
    QPushButton* btnPrtSet_ = nullptr;
    QToolButton* btnPrtSel_ = nullptr;
    QGroupBox* rgPagefx_ = nullptr;
    QButtonGroup* orientationGroup_ = nullptr;
    QPushButton* btnOk_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
};

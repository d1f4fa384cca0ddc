/*
 * Shows the properties of the first entity in a list and, on OK, passes the edited ones on to the
 * whole list. The constructor builds the sheets, then fills them with filling_ set so that filling
 * does not count as editing. From then on user changes reach MarkEdited, and its set edited_
 * decides what is checked and written. okbutClick runs ValidateProperties before
 * ApplyCommonProperties, which does no checking itself. Type-specific controls come from the
 * general rows and from a tab looked up by type code; both need all entities to share one type.
 */
#include "app/dialogs/property_dialog.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>

#include <map>

#include "app/dialogs/dialog_parts.h"
#include "app/dialogs/modal_runner.h"
#include "app/dialogs/shape_swatch.h"
#include "app/dialogs/style_chooser.h"
#include "app/dialogs/text_property_tab.h"
#include "entity/custom_brush.h"
#include "entity/entity.h"
#include "entity/entity_factory.h"
#include "platform/canvas.h"
#include "platform/gdiplus_paint.h"
#include "support/number_text.h"

namespace {

struct PageName {
    const char* name;
    const char16_t* caption;
};
// The array order is the page index: the constructor adds the sheets in this sequence, so
// tabmtext, third here, becomes index 2, which is PageText. A page added to TPropertyPage needs
// its entry at the same position.
const PageName kPages[PropertyPageCount] = {
    {"TabSheet1", u"一般属性"},         {"tabzbreakline", u"字线属性"},      {"tabmtext", u"文本属性"},
    {"tabarrowline", u"标称线属性"},    {"tabtadiao", u"塔吊属性"},          {"tabtuli", u"图例属性"},
    {"tabbianyuanline", u"边缘线属性"}, {"tabLiang", u"梁参数"},             {"tabGangjin", u"钢筋参数"},
    {"tabCircleGangjin", u"圆形箍筋参数"}, {"tabRectGangjin", u"矩形箍筋参数"}, {"tabLGangjin", u"L形箍筋参数"},
    {"tabZhouXian", u"轴线设置"},       {"tabBiaoGaoLine", u"标高线设置"},    {"tabTielu", u"铁路"},
    {"tabArrowdbLine", u"箭头设置"}};

// The fill preview: the hatch of the working fill value in a 48 x 23
// rectangle; solid, none and custom patterns show the outline only.
class TFillPreview : public QWidget {
public:
    explicit TFillPreview(QWidget* parent) : QWidget(parent) {}
    int style = 1;

protected:
    void paintEvent(QPaintEvent*) override
    {
        platform::PainterCanvas canvas(this);
        platform::Graphics graphics(canvas);
        graphics.SetPageUnit(platform::Unit::Pixel);
        const QRectF box(1, 1, 48, 23);
        // Fill values from 2 up map to hatch indexes from 0: style 2 draws hatch 0, while 0 and 1
        // give a negative index and skip the fill.
        const int hatch = style - 2;
        if (hatch >= 0 && hatch < platform::kHatchStyleCount)
            graphics.FillRectangle(platform::GdiBrush::Hatch(hatch, 0xFF000000, 0xFFFFFFFF), box);
        graphics.DrawRectangle(platform::GdiPen(0xFF000000, 1.0f), box);
    }
};

// The table is made on the first call, so RegisterPropertyTab also works from static initialisers
// in other source files, whatever order those run in. The two text types are entered first, so a
// registration can replace them.
std::map<int, TPropertyTabProvider>& TabsByType()
{
    static std::map<int, TPropertyTabProvider> table = [] {
        std::map<int, TPropertyTabProvider> tabs;
        TPropertyTabProvider text;
        text.page = PageText;
        text.activate = true;
        text.build = &MakeTextPropertyTab;
        tabs[EtMText] = text;
        tabs[EtRText] = text;
        return tabs;
    }();
    return table;
}

}  // namespace

void RegisterPropertyTab(int typeCode, TPropertyTabProvider provider)
{
    TabsByType()[typeCode] = std::move(provider);
}

const TPropertyTabProvider* FindPropertyTab(int typeCode)
{
    auto& table = TabsByType();
    auto it = table.find(typeCode);
    return it == table.end() ? nullptr : &it->second;
}

// The dialog copies the list, but its entries are still the caller's entities, which must live as
// long as the dialog uses them. BuildGeneralSheet has to come before the two Show calls, which
// write into its controls.
Tshuxingfm::Tshuxingfm(const TEntityList& entities, QWidget* parent) : QDialog(parent), selectedEntities_(entities)
{
    app::SetUpFixedDialog(this, QStringLiteral("shuxingfm"), QStringLiteral("属性设置"), 402, 282);
    QFont dialogFont(QStringLiteral("宋体"));
    dialogFont.setPixelSize(12);
    setFont(dialogFont);

    pageshuxing_ = new QTabWidget(this);
    pageshuxing_->setObjectName(QStringLiteral("pageshuxing"));
    pageshuxing_->setGeometry(0, 0, 402, 244);
    for (const PageName& page : kPages) {
        auto* sheet = new QWidget;
        sheet->setObjectName(QLatin1String(page.name));
        pageshuxing_->addTab(sheet, QString::fromUtf16(page.caption));
        sheets_.push_back(sheet);
    }
    for (int page = 1; page < PropertyPageCount; ++page)
        app::SetPageShown(pageshuxing_, page, false);

    okbut_ = app::AddButton(this, QStringLiteral("okbut"), QStringLiteral("确定"), QRect(224, 252, 75, 25));
    okbut_->setDefault(true);
    cancelbut_ = app::AddButton(this, QStringLiteral("cancelbut"), QStringLiteral("取消"), QRect(314, 252, 75, 25));
    connect(okbut_, &QPushButton::clicked, this, &Tshuxingfm::okbutClick);
    connect(cancelbut_, &QPushButton::clicked, this, &QDialog::reject);

    BuildGeneralSheet();

    // FormCreate
    pageshuxing_->setCurrentIndex(PageGeneral);
    // A QPlainTextEdit signals textChanged for text set by code as well. Without the flag, filling
    // a tracked one would mark it as edited, and OK would treat the first entity's text as the
    // user's.
    filling_ = true;
    ShowTypeProperties();
    ShowCommonProperties();
    filling_ = false;

    // The buttons were made before the sheets' fields; in the tab order
    // they come after them, so Tab from the tab bar enters the page.
    setTabOrder(previousInFocusChain(), okbut_);
    // The call above finds the end of the focus chain as the widget before the dialog, since the
    // chain is a ring. Both calls have to follow ShowTypeProperties, which may add a tab's fields.
    setTabOrder(okbut_, cancelbut_);
}

Tshuxingfm::~Tshuxingfm()
{
    // The controls go first, while the tab and the edit record they report
    // to still exist.
    filling_ = true;
    // Left to the QWidget destructor, the controls would be deleted after typeTab_ and edited_,
    // and a signal sent on the way could reach destroyed members.
    delete pageshuxing_;
}

void Tshuxingfm::BuildGeneralSheet()
{
    QWidget* sheet = sheets_[PageGeneral];
    generalGroup_ = new QGroupBox(QStringLiteral("一般属性设置"), sheet);
    generalGroup_->setObjectName(QStringLiteral("GroupBox1"));
    generalGroup_->setGeometry(4, 2, 388, 210);
    QWidget* g = generalGroup_;

    auto labelled = [g](const char* labelName, const QString& label, const QRect& labelBox, const char* editName,
                        const QRect& editBox, QLabel** labelOut = nullptr) {
        QLabel* l = app::AddLabel(g, QLatin1String(labelName), label, labelBox);
        QLineEdit* e = app::AddEdit(g, QLatin1String(editName), editBox);
        l->setBuddy(e);
        if (labelOut)
            *labelOut = l;
        return e;
    };
    editname_ = labelled("Label1", QStringLiteral("图形名称："), QRect(10, 22, 66, 18), "editname",
                         QRect(78, 20, 130, 21));
    gralayeredit_ = labelled("Label2", QStringLiteral("图层："), QRect(228, 22, 40, 18), "gralayeredit",
                             QRect(270, 20, 70, 21));
    Editlinewidth_ = labelled("Label3", QStringLiteral("边线宽："), QRect(10, 50, 66, 18), "Editlinewidth",
                              QRect(78, 48, 70, 21));

    auto swatch = [g](const char* name, const QRect& box) {
        auto* shape = new TShape(g);
        shape->setObjectName(QLatin1String(name));
        shape->setGeometry(box);
        return shape;
    };
    btnLintStyle_ = app::AddButton(g, QStringLiteral("btnLintStyle"), QStringLiteral("线条样式"), QRect(10, 78, 72, 24));
    Shapepenstyle_ = swatch("Shapepenstyle", QRect(90, 80, 60, 20));
    btnLineColor_ = app::AddButton(g, QStringLiteral("btnLineColor"), QStringLiteral("边线颜色"), QRect(200, 78, 72, 24));
    Shapepencolor_ = swatch("Shapepencolor", QRect(280, 80, 60, 20));
    btnBrushColor_ =
        app::AddButton(g, QStringLiteral("btnBrushColor"), QStringLiteral("填充颜色"), QRect(10, 108, 72, 24));
    Shapebrushcolor_ = swatch("Shapebrushcolor", QRect(90, 110, 60, 20));
    btnBrushStyle_ =
        app::AddButton(g, QStringLiteral("btnBrushStyle"), QStringLiteral("填充样式"), QRect(200, 108, 72, 24));
    auto* preview = new TFillPreview(g);
    preview->setObjectName(QStringLiteral("pbbrush"));
    preview->setGeometry(280, 107, 50, 25);
    pbbrush_ = preview;

    editlength_ = labelled("lblength", QString(), QRect(10, 146, 90, 18), "editlength", QRect(102, 144, 80, 21),
                           &lblength_);
    editwidth_ = labelled("lbwidth", QString(), QRect(200, 146, 68, 18), "editwidth", QRect(270, 144, 80, 21),
                          &lbwidth_);
    edtRadius_ = labelled("lblRadius", QString(), QRect(10, 176, 90, 18), "edtRadius", QRect(102, 174, 80, 21),
                          &lblRadius_);
    lbdanwei_ = app::AddLabel(g, QStringLiteral("lbdanwei"), QString(), QRect(184, 146, 14, 18));
    lbdanwei1_ = app::AddLabel(g, QStringLiteral("lbdanwei1"), QString(), QRect(352, 146, 14, 18));
    cbklineclose_ = new QCheckBox(QStringLiteral("闭合"), g);
    cbklineclose_->setObjectName(QStringLiteral("cbklineclose"));
    cbklineclose_->setGeometry(200, 176, 56, 18);
    chkFengkou1_ = new QCheckBox(QStringLiteral("封口1"), g);
    chkFengkou1_->setObjectName(QStringLiteral("chkFengkou1"));
    chkFengkou1_->setGeometry(258, 176, 62, 18);
    chkFengkou2_ = new QCheckBox(QStringLiteral("封口2"), g);
    chkFengkou2_->setObjectName(QStringLiteral("chkFengkou2"));
    chkFengkou2_->setGeometry(320, 176, 62, 18);
    // These start hidden, and ShowTypeProperties shows the rows the type uses. The hidden state is
    // more than looks: ValidateProperties and ApplyTypeProperties skip a hidden field.
    for (QWidget* w : std::initializer_list<QWidget*>{lblength_, editlength_, lbwidth_, editwidth_, lblRadius_,
                                                      edtRadius_, lbdanwei_, lbdanwei1_, cbklineclose_,
                                                      chkFengkou1_, chkFengkou2_})
        w->hide();

    // Connects only the controls that exist by now, so a field added to the group has to be made
    // above this call.
    TrackEdits(generalGroup_);
    connect(btnLineColor_, &QPushButton::clicked, this, &Tshuxingfm::btnLineColorClick);
    connect(btnBrushColor_, &QPushButton::clicked, this, &Tshuxingfm::btnBrushColorClick);
    connect(btnLintStyle_, &QPushButton::clicked, this, &Tshuxingfm::btnLintStyleClick);
    connect(btnBrushStyle_, &QPushButton::clicked, this, &Tshuxingfm::btnBrushStyleClick);
}

// Covers descendants at any depth. textEdited comes from the user's typing, not from setText,
// while a memo's textChanged comes from both, which is why MarkEdited looks at filling_. Buttons
// that cannot be checked are passed over: on the general sheet their handlers mark the swatch or
// preview once a choice is confirmed.
void Tshuxingfm::TrackEdits(QWidget* widget)
{
    auto track = [this](QObject* field) {
        if (auto* edit = qobject_cast<QLineEdit*>(field))
            connect(edit, &QLineEdit::textEdited, this, [this, edit] { MarkEdited(edit); });
        else if (auto* memo = qobject_cast<QPlainTextEdit*>(field))
            connect(memo, &QPlainTextEdit::textChanged, this, [this, memo] { MarkEdited(memo); });
        else if (auto* button = qobject_cast<QAbstractButton*>(field)) {
            if (button->isCheckable())
                connect(button, &QAbstractButton::clicked, this, [this, button] { MarkEdited(button); });
        }
    };
    track(widget);
    for (QObject* child : widget->findChildren<QObject*>())
        track(child);
}

// An edit is remembered by the control's address and is not taken back: a layer changed from 3 to
// 4 and back to 3 still counts, and OK then passes 3 on for the whole list.
void Tshuxingfm::MarkEdited(const QObject* field)
{
    // Filling the controls from the entity is no edit.
    if (!filling_)
        edited_.insert(field);
}

// Does no checking: a tab's number has passed ValidateProperties only if the tab lists the field
// in CheckedFields.
void Tshuxingfm::TakeEditedNumber(const QLineEdit* edit, double& value) const
{
    if (IsEdited(edit))
        value = app::FieldValue(edit->text());
}

// An optional that starts empty stays empty for an untouched field, which tells "not edited" apart
// from an edited 0.
void Tshuxingfm::TakeEditedNumber(const QLineEdit* edit, std::optional<double>& value) const
{
    if (IsEdited(edit))
        value = app::FieldValue(edit->text());
}

void Tshuxingfm::TakeEditedCheck(const QCheckBox* box, bool& value) const
{
    if (IsEdited(box))
        value = box->isChecked();
}

void Tshuxingfm::TakeEditedCheck(const QCheckBox* box, std::optional<bool>& value) const
{
    if (IsEdited(box))
        value = box->isChecked();
}

void Tshuxingfm::MarkEditedOnClick(QButtonGroup* buttons, const QObject* field)
{
    connect(buttons, &QButtonGroup::idClicked, this, [this, field](int) { MarkEdited(field); });
}

bool Tshuxingfm::IsEdited(const QObject* field) const
{
    return edited_.count(field) != 0;
}

// Only a show made by the program sets the focus; a spontaneous one leaves it where the user had
// it. The page test keeps the focus off a field whose sheet is not in front.
void Tshuxingfm::showEvent(QShowEvent* event)
{
    app::CentreOnScreen(this);
    if (!event->spontaneous() && typeTab_ && pageshuxing_->currentIndex() == tabPage_)
        app::FocusForTyping(typeTab_->TypingField());
    QDialog::showEvent(event);
}

// With mixed types this returns before generalRows_ and typeTab_ are set. They stay null and
// tabPage_ stays -1, which leaves only the common fields to check and write.
void Tshuxingfm::ShowTypeProperties()
{
    sameType_ = app::HaveSameTypeCode(selectedEntities_);
    if (!sameType_)
        return;
    const CEntity& first = *selectedEntities_.front();
    const int code = first.ClassTypeCode();
    generalRows_ = app::FindGeneralRows(code);
    if (generalRows_) {
        const app::TGeometryValues values =
            generalRows_->read ? generalRows_->read(first) : app::TGeometryValues{};
        // An empty caption means the type has no such row; it stays hidden and so is neither
        // checked nor written.
        auto row = [](QLabel* label, QLineEdit* edit, const QString& text, double value) {
            if (text.isEmpty())
                return;
            label->setText(text);
            edit->setText(app::FixedNumberText(value));
            label->show();
            edit->show();
        };
        row(lblength_, editlength_, generalRows_->lengthLabel, values.length);
        row(lbwidth_, editwidth_, generalRows_->widthLabel, values.width);
        row(lblRadius_, edtRadius_, generalRows_->radiusLabel, values.radius);
        if (!generalRows_->closedLabel.isEmpty()) {
            cbklineclose_->setText(generalRows_->closedLabel);
            cbklineclose_->setChecked(values.closed);
            cbklineclose_->show();
        }
        if (generalRows_->caps) {
            chkFengkou1_->setChecked(values.cap1);
            chkFengkou2_->setChecked(values.cap2);
            chkFengkou1_->show();
            chkFengkou2_->show();
        }
    }
    // A builder may return null; the sheet then stays hidden and tabPage_ stays -1. Otherwise the
    // sheet is filled before it is shown. at() throws for a page outside the list.
    if (const TPropertyTabProvider* provider = FindPropertyTab(code); provider && provider->build) {
        QWidget* sheet = sheets_.at(provider->page);
        typeTab_ = provider->build(sheet, *this);
        if (typeTab_) {
            tabPage_ = provider->page;
            typeTab_->Show(first);
            app::SetPageShown(pageshuxing_, provider->page, true);
            if (provider->activate)
                pageshuxing_->setCurrentIndex(provider->page);
        }
    }
}

// The first entity stands for the whole list, so the others may hold values different from those
// shown. The custom brush has no control to hold it, so the dialog owns a copy in
// workCustomBrush_.
void Tshuxingfm::ShowCommonProperties()
{
    if (selectedEntities_.empty() || !selectedEntities_.front())
        return;
    const CEntity& first = *selectedEntities_.front();
    Editlinewidth_->setText(support::IntToUString(first.penWidth));
    Shapepencolor_->SetBrushColor(first.penColor);
    Shapepenstyle_->SetPenStyle(first.penStyle);
    Shapebrushcolor_->SetBrushColor(first.brushColor);
    workBrushStyle_ = first.brushStyle;
    static_cast<TFillPreview*>(pbbrush_)->style = workBrushStyle_;
    workCustomBrush_ = first.CopyCustomBrush();
    editname_->setText(first.name);
    gralayeredit_->setText(support::IntToUString(first.layer));
}

// True means the field was refused and the caller has to stop. The page is switched before the
// refusal, so the bad field is in view when it is reported.
bool Tshuxingfm::RefuseIfBad(QLineEdit* edit, app::TFieldRule rule, int page)
{
    // Only what will be written is checked: an untouched field keeps each
    // entity's own value, whatever the first one shows.
    if (!IsEdited(edit))
        return false;
    const QString message = app::CheckFieldText(edit->text(), rule);
    if (message.isEmpty())
        return false;
    pageshuxing_->setCurrentIndex(page);
    app::RefuseField(edit, message);
    return true;
}

bool Tshuxingfm::ValidateProperties()
{
    using app::TFieldRule;
    if (RefuseIfBad(Editlinewidth_, TFieldRule::PenWidth, PageGeneral) ||
        RefuseIfBad(gralayeredit_, TFieldRule::Integer, PageGeneral))
        return false;
    std::vector<TCheckedField> tabFields;
    if (typeTab_)
        tabFields = typeTab_->CheckedFields();
    // Opposite sense to RefuseIfBad: true when the tab's fields pass. The two page tests below
    // exclude each other: PageText, 2, is checked before the geometry rows, PageLiang, 7, after
    // them, and -1, no tab, in neither place.
    auto checkTab = [&] {
        for (const TCheckedField& field : tabFields)
            if (RefuseIfBad(field.edit, field.rule, tabPage_))
                return false;
        return true;
    };
    // The tabs up to the edge line's are checked before the geometry rows,
    // the later ones after them.
    if (tabPage_ >= 0 && tabPage_ <= PageEdgeLine && !checkTab())
        return false;
    const TFieldRule lengthRule = generalRows_ ? generalRows_->lengthRule : TFieldRule::Positive;
    const TFieldRule radiusRule = generalRows_ ? generalRows_->radiusRule : TFieldRule::Positive;
    // The width row has no rule of its own and must be positive. isHidden asks about the field's
    // own state; isVisible would be false while another tab is in front, and edited rows would go
    // unchecked.
    for (QLineEdit* edit : {editlength_, editwidth_, edtRadius_}) {
        const TFieldRule rule =
            edit == editlength_ ? lengthRule : edit == edtRadius_ ? radiusRule : TFieldRule::Positive;
        if (!edit->isHidden() && RefuseIfBad(edit, rule, PageGeneral))
            return false;
    }
    if (tabPage_ > PageEdgeLine && !checkTab())
        return false;
    return true;
}

void Tshuxingfm::ApplyCommonProperties()
{
    app::TCommonEdits edits;
    if (IsEdited(Editlinewidth_))
        edits.penWidth = support::TextToInt(Editlinewidth_->text());
    if (IsEdited(Shapepencolor_))
        edits.penColor = Shapepencolor_->BrushColor();
    if (IsEdited(Shapepenstyle_))
        edits.penStyle = Shapepenstyle_->PenStyle();
    // Style and custom brush share one mark, as btnBrushStyleClick changes both. The pointer is
    // lent: workCustomBrush_ still owns the pattern.
    if (IsEdited(pbbrush_)) {
        edits.brushStyle = workBrushStyle_;
        edits.customBrush = workCustomBrush_.get();
    }
    if (IsEdited(Shapebrushcolor_))
        edits.brushColor = Shapebrushcolor_->BrushColor();
    if (IsEdited(gralayeredit_))
        edits.layer = support::TextToInt(gralayeredit_->text());
    if (IsEdited(editname_))
        edits.name = editname_->text();
    app::ApplyCommonEdits(selectedEntities_, edits);
    if (!sameType_)
        return;
    for (CEntity* entity : selectedEntities_)
        ApplyTypeProperties(*entity);
}

// Runs once per entity with the controls unchanged, so each entity gets the same edits. Both write
// and the tab's Apply are called even when nothing of theirs was edited, so they have to leave
// unset values alone.
void Tshuxingfm::ApplyTypeProperties(CEntity& entity) const
{
    if (generalRows_ && generalRows_->write) {
        app::TGeometryEdits edits;
        auto number = [this](QLineEdit* edit, std::optional<double>& out) {
            if (!edit->isHidden() && IsEdited(edit))
                out = app::FieldValue(edit->text());
        };
        number(editlength_, edits.length);
        number(editwidth_, edits.width);
        number(edtRadius_, edits.radius);
        if (!cbklineclose_->isHidden() && IsEdited(cbklineclose_))
            edits.closed = cbklineclose_->isChecked();
        if (!chkFengkou1_->isHidden() && IsEdited(chkFengkou1_))
            edits.cap1 = chkFengkou1_->isChecked();
        if (!chkFengkou2_->isHidden() && IsEdited(chkFengkou2_))
            edits.cap2 = chkFengkou2_->isChecked();
        generalRows_->write(entity, edits);
    }
    if (typeTab_)
        typeTab_->Apply(entity);
}

// Confirming counts as an edit even when the colour is the one already shown: with a red first
// entity and a blue second, confirming red passes red on for both.
void Tshuxingfm::btnLineColorClick()
{
    platform::TColor colour = Shapepencolor_->BrushColor();
    if (app::ChooseColour(colour, this)) {
        Shapepencolor_->SetBrushColor(colour);
        MarkEdited(Shapepencolor_);
    }
}

void Tshuxingfm::btnBrushColorClick()
{
    platform::TColor colour = Shapebrushcolor_->BrushColor();
    if (app::ChooseColour(colour, this)) {
        Shapebrushcolor_->SetBrushColor(colour);
        MarkEdited(Shapebrushcolor_);
    }
}

void Tshuxingfm::btnLintStyleClick()
{
    int style = Shapepenstyle_->PenStyle();
    if (app::ChoosePenStyle(style, this)) {
        Shapepenstyle_->SetPenStyle(style);
        MarkEdited(Shapepenstyle_);
    }
}

// Both working values change only after a confirmed choice; the old custom brush is freed then,
// even when pattern comes back empty. The preview's style is a bare field, so update() has to ask
// for the repaint.
void Tshuxingfm::btnBrushStyleClick()
{
    int style = workBrushStyle_;
    std::unique_ptr<TKvCusBrush> pattern;
    if (!app::ChooseFillStyle(style, pattern, this))
        return;
    workCustomBrush_ = std::move(pattern);
    workBrushStyle_ = style;
    static_cast<TFillPreview*>(pbbrush_)->style = style;
    pbbrush_->update();
    MarkEdited(pbbrush_);
}

// accept() comes last, so an Accepted result means the edits have been applied; a refused field
// keeps the dialog open.
void Tshuxingfm::okbutClick()
{
    if (!ValidateProperties())
        return;
    ApplyCommonProperties();
    accept();
}

namespace app {

bool RunPropertyDialog(TEntityList& entities, QWidget* parent)
{
    if (entities.empty())
        return false;
    Tshuxingfm dialog(entities, parent);
    dialog.lbdanwei()->hide();
    dialog.lbdanwei1()->hide();
    return RunModal(dialog) == QDialog::Accepted;
}

bool ChooseColour(platform::TColor& colour, QWidget* parent)
{
    QColorDialog dialog(platform::ToQColor(colour), parent);
    dialog.setObjectName(QStringLiteral("Colordlg"));
    // Qt's own colour dialog is made of widgets, which a runner can reach; a platform dialog would
    // be beyond it.
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (RunModal(dialog) != QDialog::Accepted)
        return false;
    // currentColor holds the dialog's present colour even when a runner returns Accepted without
    // pressing OK, while selectedColor is set on acceptance. A cancelled dialog leaves the
    // caller's colour as it was.
    colour = platform::FromQColor(dialog.currentColor());
    return true;
}

}  // namespace app

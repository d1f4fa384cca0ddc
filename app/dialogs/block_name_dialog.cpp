/*
 * Edits the name of one entity: the constructor copies the name into the edit field, and the OK
 * handler alone passes the text back through SetName before it closes the dialog.
 */
#include "app/dialogs/block_name_dialog.h"

#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

#include "app/dialogs/dialog_parts.h"
#include "entity/entity.h"

Tfmedittuku::Tfmedittuku(QWidget* parent, CEntity* entity) : QDialog(parent), entity_(entity)
{
    app::SetUpFixedDialog(this, QStringLiteral("fmedittuku"), QStringLiteral("修改图块名"), 258, 126);
    lbl1_ = app::AddLabel(this, QStringLiteral("lbl1"), QStringLiteral("图块名："), QRect(16, 26, 60, 20));
    edtzuhename_ = app::AddEdit(this, QStringLiteral("edtzuhename"), QRect(76, 24, 164, 21));
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(9);
    edtzuhename_->setFont(font);
    lbl1_->setBuddy(edtzuhename_);
    btnok_ = app::AddButton(this, QStringLiteral("btnok"), QStringLiteral("确定"), QRect(40, 76, 75, 28));
    btnok_->setDefault(true);
    btncancel_ = app::AddButton(this, QStringLiteral("btncancel"), QStringLiteral("取消"), QRect(144, 76, 75, 28));
    if (entity_)
        edtzuhename_->setText(entity_->name);
    connect(btnok_, &QPushButton::clicked, this, &Tfmedittuku::btnokClick);
    connect(btncancel_, &QPushButton::clicked, this, &QDialog::reject);
}

void Tfmedittuku::showEvent(QShowEvent* event)
{
    app::CentreOnScreen(this);
    // A spontaneous show comes from the window system, for example on restore after minimizing.
    // Skipping it leaves the user's cursor and selection as they were.
    if (!event->spontaneous())
        app::FocusForTyping(edtzuhename_);
    QDialog::showEvent(event);
}

void Tfmedittuku::btnokClick()
{
    // The entity may be null, which is the constructor's default; OK then still accepts, but
    // writes nothing.
    if (entity_)
        entity_->SetName(edtzuhename_->text());
    accept();
}

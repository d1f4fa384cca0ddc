// What a document window needs from the window that owns it (the main
// window): the application's one current tool, the select buttons, the hint
// panel, the autosave gate, the save dialog and the commands the pop-up
// menu runs. Tests give a fake.
#pragma once

#include <QString>

class CCommand;
class TAutoSaveGate;
class TAutoSaver;
class Tpmtgra;
class Tpmtfm;

// Pop-up menu items whose commands belong to the owner.
enum class TPopupCommand {
    Copy,               // 复制
    Cut,                // 剪切
    Paste,              // 粘贴
    Delete,             // 删除
    SelectAll,          // 全选
    Rotate,             // 旋转图元
    Scale,              // 缩放图元
    Group,              // 组合
    Ungroup,            // 取消组合
    Combine,            // 合成
    Explode,            // 分解
    SaveAsBlock,        // 存为图块
    SaveAsBrush,        // 存为填充样式
    EntitiesAndLayers,  // 图元与图层
};

class TDocumentWindowOwner {
public:
    virtual ~TDocumentWindowOwner() = default;

    // The one current tool (owned by the owner); null when there is none.
    virtual CCommand* CurrentTool() = 0;
    // The select button's click: the current tool goes, a fresh select tool
    // becomes current, and the select button is down.
    virtual void ChooseSelectTool() = 0;
    // A fresh tool of the current tool's command takes its place (the
    // user's choice of tool stays); nothing when there is no tool.
    virtual void RenewCurrentTool() = 0;
    // Deletes the current tool (a document window closed).
    virtual void DropCurrentTool() = 0;
    // The palette's select button (movebut) and the bottom bar's (movebut1).
    virtual bool SelectButtonDown() const = 0;
    virtual bool SelectButton1Down() const = 0;
    // Hides the hint panel (paneltishi).
    virtual void HideHintPanel() = 0;

    // The autosave gate (the 120-second timer) and the autosave ring; null
    // when the owner keeps none.
    virtual TAutoSaveGate* AutoSaveGate() = 0;
    virtual TAutoSaver* AutoSaver() = 0;

    // The save dialog (filter "pmt|*.pmt", default extension pmt, overwrite
    // prompt); an empty text when cancelled.
    virtual QString AskSavePath(const QString& suggested) = 0;
    // Writes the drawing to path and marks it saved there (and records the
    // path in the recent files); false when the write failed. The caller
    // reports the failure.
    virtual bool SaveDrawingAs(Tpmtgra& drawing, const QString& path) = 0;

    // Pop-up menu commands of the owner: whether the command exists yet,
    // and running it for the window. The window applies the content rule
    // and re-renders afterwards.
    virtual bool HasPopupCommand(TPopupCommand command) const = 0;
    virtual void RunPopupCommand(TPopupCommand command, Tpmtfm& window) = 0;
};

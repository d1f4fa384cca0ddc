/*
 * Holds the main window's commands as a table built once, and beside it a changeable map from
 * command id to the function that makes the tool. FindCommand searches the table by key. A Tool
 * entry carries toolId and shapeKind, the two arguments CreateTool needs to find a factory and get
 * a new CCommand from it; an Action entry has no factory and is tied to its handler by key alone.
 * The table stays constant after its first use, while RegisterToolFactory may change the map at
 * any time, without a lock.
 */
#include "app/command_table.h"

#include <QStringList>

#include <map>
#include <utility>
#include <tuple>

#include "command/command.h"
#include "command/create_break_line.h"
#include "command/create_line.h"
#include "command/move.h"
#include "command/create_rect.h"
#include "command/create_circle.h"
#include "command/create_ellipse.h"
#include "command/create_arc.h"
#include "command/create_chord.h"
#include "command/create_pie.h"
#include "command/create_round_rect.h"
#include "command/create_polygon.h"
#include "command/create_bezier_line.h"
#include "command/create_mtext.h"
#include "command/create_rmtext.h"
#include "command/create_all_entity.h"
#include "command/create_pic.h"
#include "command/rotate.h"
#include "command/mirror.h"
#include "command/addpoint.h"
#include "command/delpoint.h"
#include "command/breakpoint.h"
#include "command/fillet_cmd.h"
#include "command/linkbreakline.h"
#include "symbols/tools/symbol_tool_registry.h"

namespace {

// Fills the table in three steps whose order matters: menu actions and tools are appended row by
// row, then the style bar buttons, and last a pass over the finished list sets needsDocument. An
// entry appended after that pass would keep needsDocument false.
std::vector<TCommandEntry> BuildTable()
{
    std::vector<TCommandEntry> t;
    // Appends one tool. The arguments are positional and ordered differently from those of the
    // action helper below: here the button name comes second and the hint before the menu path.
    // Shortcut, separatorBefore and needsDocument are not parameters, so a tool keeps their
    // defaults.
    auto tool = [&t](const char* key, const char* button, const QString& hint, const QString& menu, const QString& caption,
                     const char* menuItem, int id, int shape, int row, int column, TCommandBar bar, bool pressesSelect,
                     bool hidden) {
        TCommandEntry e;
        e.key = QString::fromLatin1(key);
        e.kind = TCommandKind::Tool;
        e.caption = caption;
        e.hint = hint;
        e.menu = menu;
        // Latin-1 is enough for keys and object names, which are plain ASCII; the Chinese hints
        // and captions arrive as ready QStrings because fromLatin1 would garble them.
        e.menuItem = QString::fromLatin1(menuItem);
        e.button = QString::fromLatin1(button);
        e.bar = bar;
        e.row = row;
        e.column = column;
        e.toolId = id;
        e.shapeKind = shape;
        e.pressesSelect = pressesSelect;
        e.hidden = hidden;
        t.push_back(e);
    };
    // Appends one action; kind, toolId, shapeKind and column keep their defaults. Mind the two
    // flags, which differ from the tool helper's: "false, true" means hidden = false and
    // separatorBefore = true here, as in the preview row, but pressesSelect = false and hidden =
    // true in a tool row, as in the line tool.
    auto action = [&t](const char* key, const QString& menu, const QString& caption, const char* menuItem, const char* shortcut,
                       TCommandBar bar, int row, const QString& hint, bool hidden, bool separatorBefore, const char* button) {
        TCommandEntry e;
        e.key = QString::fromLatin1(key);
        e.caption = caption;
        e.hint = hint;
        e.menu = menu;
        e.menuItem = QString::fromLatin1(menuItem);
        e.button = QString::fromLatin1(button);
        e.bar = bar;
        e.row = row;
        // An empty string makes an empty key sequence, so rows passing "" have no shortcut.
        e.shortcut = QKeySequence(QString::fromLatin1(shortcut));
        e.hidden = hidden;
        e.separatorBefore = separatorBefore;
        t.push_back(e);
    };
    // The order of the rows is the menu order, while the number after the bar is the position on
    // that bar; the two are independent. A command without a bar passes None and -1. Tool bar rows
    // leave the button name empty and are placed by bar and position alone.
    action("filenew", QStringLiteral("文件"), QStringLiteral("新建"), "FileNew1", "Ctrl+N", TCommandBar::ToolBar, 0, QStringLiteral("新建"), false, false, "");
    action("fileopen", QStringLiteral("文件"), QStringLiteral("打开"), "FileOpen1", "Ctrl+O", TCommandBar::ToolBar, 1, QStringLiteral("打开"), false, false, "");
    action("fileclose", QStringLiteral("文件"), QStringLiteral("关闭"), "FileClose1", "", TCommandBar::None, -1, QStringLiteral("关闭"), false, false, "");
    action("filesave", QStringLiteral("文件"), QStringLiteral("保存"), "FileSave1", "Ctrl+S", TCommandBar::ToolBar, 2, QStringLiteral("保存"), false, false, "");
    action("filesaveas", QStringLiteral("文件"), QStringLiteral("另存为.."), "FileSaveAs1", "", TCommandBar::None, -1, QStringLiteral("另存为"), false, false, "");
    action("saveemf", QStringLiteral("文件"), QStringLiteral("存为其它图片格式"), "saveemfmenu", "", TCommandBar::None, -1, QStringLiteral("存为其它图片格式"), false, false, "");
    action("pagesetup", QStringLiteral("文件"), QStringLiteral("图纸设置"), "pmtShuxingmenu", "", TCommandBar::None, -1, QStringLiteral("图纸设置"), false, false, "");
    action("preview", QStringLiteral("文件"), QStringLiteral("打印预览"), "previewmenu", "", TCommandBar::ToolBar, 3, QStringLiteral("预览"), false, true, "");
    action("print", QStringLiteral("文件"), QStringLiteral("打印"), "printmenu", "", TCommandBar::ToolBar, 4, QStringLiteral("打印"), false, false, "");
    action("opensample", QStringLiteral("文件"), QStringLiteral("打开示例文件"), "menuOpenSample", "", TCommandBar::None, -1, QStringLiteral("打开示例文件"), false, false, "");
    action("openautosave", QStringLiteral("文件"), QStringLiteral("打开自动保存文件"), "menuOpenAutoSavefile", "", TCommandBar::None, -1, QStringLiteral("打开自动保存文件"), false, false, "");
    action("fileexit", QStringLiteral("文件"), QStringLiteral("退出"), "FileExit1", "", TCommandBar::None, -1, QStringLiteral("退出"), false, false, "");
    // Undo and redo come before cut in the menu but after paste on the tool bar: positions 8 and 9
    // against 5, 6 and 7. When adding a tool bar command, renumber the positions instead of moving
    // rows.
    action("undo", QStringLiteral("编辑"), QStringLiteral("撤消"), "EditUndo1", "Ctrl+Z", TCommandBar::ToolBar, 8, QStringLiteral("撤消"), false, true, "");
    action("redo", QStringLiteral("编辑"), QStringLiteral("恢复"), "EditRedo1", "Ctrl+Y", TCommandBar::ToolBar, 9, QStringLiteral("恢复"), false, false, "");
    action("cut", QStringLiteral("编辑"), QStringLiteral("剪切"), "EditCut1", "Ctrl+X", TCommandBar::ToolBar, 5, QStringLiteral("剪切"), false, true, "");
    action("copy", QStringLiteral("编辑"), QStringLiteral("复制"), "EditCopy1", "Ctrl+C", TCommandBar::ToolBar, 6, QStringLiteral("复制"), false, false, "");
    action("paste", QStringLiteral("编辑"), QStringLiteral("粘贴"), "PasteItem", "Ctrl+V", TCommandBar::ToolBar, 7, QStringLiteral("粘贴"), false, false, "");
    action("copytobmp", QStringLiteral("编辑"), QStringLiteral("复制为图片"), "CopyTobmpmenu", "", TCommandBar::None, -1, QStringLiteral("复制为图片"), false, false, "");
    action("delete", QStringLiteral("编辑"), QStringLiteral("删除"), "EditDelete", "Ctrl+Del", TCommandBar::None, -1, QStringLiteral("删除"), false, false, "");
    action("selectall", QStringLiteral("编辑"), QStringLiteral("全选"), "allselect", "Ctrl+A", TCommandBar::None, -1, QStringLiteral("全选"), false, false, "");
    action("drawingsettings", QStringLiteral("修改"), QStringLiteral("总图设置"), "pmtsetmenu", "", TCommandBar::None, -1, QStringLiteral("总图设置"), false, false, "");
    // The bottom bar is shared by both kinds of entry. The editing tools further down take
    // positions 1 to 7 and the actions continue with 8 to 12, so a new button has to fit into one
    // common numbering.
    action("copymove", QStringLiteral("修改"), QStringLiteral("平移复制"), "copymove", "", TCommandBar::BottomBar, 8, QStringLiteral("平移复制"), false, false, "btnMovecopy");
    action("closebreakline", QStringLiteral("修改"), QStringLiteral("闭合"), "menuclosebreakline", "", TCommandBar::BottomBar, 9, QStringLiteral("闭合"), false, false, "closebreaklinebut");
    // The slash in the menu path nests a submenu: this entry and the next both sit in 组合 under 修改,
    // and the shared path is what groups them.
    action("group", QStringLiteral("修改/组合"), QStringLiteral("组合"), "zuhemenu", "", TCommandBar::BottomBar, 10, QStringLiteral("组合"), false, false, "zuhebut");
    action("ungroup", QStringLiteral("修改/组合"), QStringLiteral("取消组合"), "cancelzuhemenu", "", TCommandBar::None, -1, QStringLiteral("取消组合"), false, false, "");
    action("combine", QStringLiteral("修改/合成"), QStringLiteral("合成"), "hechengsubmenu", "", TCommandBar::None, -1, QStringLiteral("合成"), false, false, "");
    action("explode", QStringLiteral("修改/合成"), QStringLiteral("分解"), "fenjiesubmenu", "", TCommandBar::None, -1, QStringLiteral("分解"), false, false, "");
    action("transform", QStringLiteral("修改"), QStringLiteral("转换"), "menutransEntity", "", TCommandBar::None, -1, QStringLiteral("转换"), false, false, "");
    action("playtop", QStringLiteral("修改"), QStringLiteral("置于顶部"), "playtopmenu", "", TCommandBar::BottomBar, 11, QStringLiteral("置于顶部"), false, false, "playtopbut");
    action("playbottom", QStringLiteral("修改"), QStringLiteral("置于底部"), "playbottommenu", "", TCommandBar::BottomBar, 12, QStringLiteral("置于底部"), false, false, "playbottombut");
    // The one action marked hidden. Its row keeps the key, so FindCommand still finds it although
    // no menu item is shown.
    action("saveaspicture", QStringLiteral("修改"), QStringLiteral("存为图片"), "savepicmenu", "", TCommandBar::None, -1, QStringLiteral("存为图片"), true, false, "");
    // The settings panel has its own numbering, spread over distant rows: properties 0, picktext
    // 1, savetuku 2 and pmtsettings 3.
    action("properties", QStringLiteral("修改"), QStringLiteral("图元属性"), "shuxingmenu", "", TCommandBar::SettingsPanel, 0, QStringLiteral("图元属性"), false, false, "butEntitysx");
    action("opentuku", QStringLiteral("图库"), QStringLiteral("打开/关闭图库"), "menuOpentk", "", TCommandBar::None, -1, QStringLiteral("打开/关闭图库"), false, false, "");
    action("managetuku", QStringLiteral("图库"), QStringLiteral("图库管理"), "menuMangetuku", "", TCommandBar::None, -1, QStringLiteral("图库管理"), false, false, "");
    action("savetuku", QStringLiteral("图库"), QStringLiteral("存为图块"), "menusavetuku", "", TCommandBar::SettingsPanel, 2, QStringLiteral("存为图块"), false, false, "butSavetk");
    action("brushlibrary", QStringLiteral("图库"), QStringLiteral("填充样式库管理"), "mniBrushStyleManage", "", TCommandBar::None, -1, QStringLiteral("填充样式库管理"), false, false, "");
    action("getbrushentity", QStringLiteral("图库"), QStringLiteral("提取填充图形"), "mniGetCusStyleEntity", "", TCommandBar::None, -1, QStringLiteral("提取填充图形"), false, false, "");
    action("savebrush", QStringLiteral("图库"), QStringLiteral("存为填充样式"), "mniSavebsStyle", "", TCommandBar::None, -1, QStringLiteral("存为填充样式"), false, false, "");
    action("pan", QStringLiteral("显示"), QStringLiteral("平移"), "panmenu", "", TCommandBar::None, -1, QStringLiteral("平移"), false, false, "");
    // The menu item names run opposite to the keys: zoomin (放大) carries zoomoutmenu and zoomout
    // (缩小) carries zoominmenu1. Take the direction from the key or the caption, not from the
    // object name.
    action("zoomin", QStringLiteral("显示"), QStringLiteral("放大"), "zoomoutmenu", "", TCommandBar::ToolBar, 13, QStringLiteral("放大"), false, true, "");
    action("zoomout", QStringLiteral("显示"), QStringLiteral("缩小"), "zoominmenu1", "", TCommandBar::ToolBar, 14, QStringLiteral("缩小"), false, false, "");
    action("fillform", QStringLiteral("显示"), QStringLiteral("满屏显示"), "fillformmenu", "", TCommandBar::ToolBar, 15, QStringLiteral("满屏"), false, false, "");
    action("previouszoom", QStringLiteral("显示"), QStringLiteral("恢复前一显示比例"), "redobili", "", TCommandBar::ToolBar, 16, QStringLiteral("恢复前一显示比例"), false, false, "");
    // Starts a tool bar group. The separators sit before positions 3, 5, 8, 10 and 13, which gives
    // the groups 0-2, 3-4, 5-7, 8-9, 10-12 and 13-16. Moving a group's first command means moving
    // its separator flag too.
    action("cascade", QStringLiteral("窗口"), QStringLiteral("层叠"), "WindowCascade1", "", TCommandBar::ToolBar, 10, QStringLiteral("层叠"), false, true, "");
    action("tilehorizontal", QStringLiteral("窗口"), QStringLiteral("水平"), "WindowTileHorizontal1", "", TCommandBar::ToolBar, 11, QStringLiteral("水平"), false, false, "");
    action("tilevertical", QStringLiteral("窗口"), QStringLiteral("垂直"), "WindowTileVertical1", "", TCommandBar::ToolBar, 12, QStringLiteral("垂直"), false, false, "");
    action("minimizeall", QStringLiteral("窗口"), QStringLiteral("全部最小化"), "WindowMinimizeAll1", "", TCommandBar::None, -1, QStringLiteral("全部最小化"), false, false, "");
    action("arrange", QStringLiteral("窗口"), QStringLiteral("排列图标"), "WindowArrange1", "", TCommandBar::None, -1, QStringLiteral("排列图标"), false, false, "");
    action("help", QStringLiteral("帮助"), QStringLiteral("帮助"), "menuHelp", "", TCommandBar::None, -1, QStringLiteral("帮助"), false, false, "");
    action("about", QStringLiteral("帮助"), QStringLiteral("关于"), "HelpAbout1", "", TCommandBar::None, -1, QStringLiteral("关于"), false, false, "");
    // This row and the next have a caption but neither a menu path nor a menu item name, so they
    // are reached through their settings panel buttons.
    action("picktext", QString(), QStringLiteral("文本拾取"), "", "", TCommandBar::SettingsPanel, 1, QStringLiteral("文本拾取"), false, false, "butPicktext");
    // Shares its caption with drawingsettings but has a key of its own. Handlers are found by key,
    // so each of the two needs its own registration.
    action("pmtsettings", QString(), QStringLiteral("总图设置"), "", "", TCommandBar::SettingsPanel, 3, QStringLiteral("总图设置"), false, false, "butpmtShuxing");
    // In tool rows the first number is the toolId, the key under which CreateTool looks for a
    // factory, so it has to match the id the factory is registered with. After it come the shape
    // kind, -1 where there is none, and then row and column. This tool sits at row 0, column 0,
    // with breakline beside it in column 1.
    tool("move", "movebut", QStringLiteral("移动"), QStringLiteral("修改"), QStringLiteral("移动"), "modifymove", 43, -1, 0, 0, TCommandBar::Palette, false, false);
    tool("breakline", "Breaklinebut", QStringLiteral("折线"), QStringLiteral("绘图/线"), QStringLiteral("折线"), "breaklinemenu", 10, -1, 0, 1, TCommandBar::Palette, false, false);
    tool("zbreakline", "ZBreaklinebut", QStringLiteral("字线"), QStringLiteral("绘图/专业工具"), QStringLiteral("字线"), "ZBreaklinemenu", 12, -1, 1, 0, TCommandBar::Palette, false, false);
    tool("dbline", "dblinebut", QStringLiteral("平行线、墙"), QStringLiteral("绘图/线"), QStringLiteral("平行线"), "menudbline", 9, -1, 1, 1, TCommandBar::Palette, false, false);
    // Empty menu, caption and item name make this a palette-only tool; the hint is then its only
    // visible text in the table.
    tool("bybreakline", "BYBreaklinebut", QStringLiteral("围墙、边缘线"), QString(), QString(), "", 17, -1, 2, 0, TCommandBar::Palette, false, false);
    tool("bezierline", "BezierLinebut", QStringLiteral("贝塞尔曲线"), QStringLiteral("绘图/线"), QStringLiteral("贝塞尔曲线"), "BezierLinemenu", 15, -1, 2, 1, TCommandBar::Palette, false, false);
    tool("zhouxian", "ZhouXianbut", QStringLiteral("轴线"), QStringLiteral("绘图/专业工具"), QStringLiteral("轴线"), "ZhouXianmenu", 32, -1, 3, 0, TCommandBar::Palette, false, false);
    tool("arc", "arcbut", QStringLiteral("圆弧"), QStringLiteral("绘图"), QStringLiteral("圆弧"), "Arcmenu", 5, -1, 3, 1, TCommandBar::Palette, false, false);
    tool("biaogaoline", "BiaoGaoLinebut", QStringLiteral("标高线"), QStringLiteral("绘图/专业工具"), QStringLiteral("标高线"), "BiaoGaoLinemenu", 36, -1, 4, 0, TCommandBar::Palette, false, false);
    tool("allentity", "AllEntitybut", QStringLiteral("多段线"), QString(), QString(), "", 23, -1, 4, 1, TCommandBar::Palette, false, false);
    tool("gangjin", "Gangjinbut", QStringLiteral("钢筋"), QStringLiteral("绘图/专业工具"), QStringLiteral("钢筋"), "Gangjinmenu", 27, -1, 5, 0, TCommandBar::Palette, false, false);
    tool("rectangle", "Rectanglebut", QStringLiteral("矩形"), QStringLiteral("绘图"), QStringLiteral("矩形"), "Rectanglemenu", 2, -1, 5, 1, TCommandBar::Palette, false, false);
    tool("circlegangjin", "CircleGangjinbut", QStringLiteral("园形箍筋"), QStringLiteral("绘图/专业工具"), QStringLiteral("圆型钢筋"), "CircleGangjinmenu", 30, -1, 6, 0, TCommandBar::Palette, false, false);
    tool("roundrect", "RoundRectbut", QStringLiteral("圆矩"), QStringLiteral("绘图"), QStringLiteral("圆角矩形"), "RoundRectmenu", 8, -1, 6, 1, TCommandBar::Palette, false, false);
    tool("rectanglegangjin", "RectangleGangjinbut", QStringLiteral("矩形箍筋"), QStringLiteral("绘图/专业工具"), QStringLiteral("矩形钢筋"), "RectangleGangjinmenu", 29, -1, 7, 0, TCommandBar::Palette, false, false);
    tool("polygon", "Polygonbut", QStringLiteral("多边形"), QStringLiteral("绘图"), QStringLiteral("多边形"), "Polygonmenu", 11, -1, 7, 1, TCommandBar::Palette, false, false);
    tool("lgangjin", "LGangjinbut", QStringLiteral("L形箍筋"), QStringLiteral("绘图/专业工具"), QStringLiteral("L形箍筋"), "LGangjinmenu", 28, -1, 8, 0, TCommandBar::Palette, false, false);
    tool("circle", "Circlebut", QStringLiteral("圆"), QStringLiteral("绘图"), QStringLiteral("圆"), "circlemenu", 3, -1, 8, 1, TCommandBar::Palette, false, false);
    tool("jiandaocheng", "JianDaoChengbut", QStringLiteral("剪刀撑"), QStringLiteral("绘图/专业工具"), QStringLiteral("剪刀撑"), "JianDaoChengmenu", 31, -1, 9, 0, TCommandBar::Palette, false, false);
    tool("ellipse", "Ellipsebut", QStringLiteral("椭圆"), QStringLiteral("绘图"), QStringLiteral("椭圆"), "Ellipsemenu", 4, -1, 9, 1, TCommandBar::Palette, false, false);
    tool("zheduanline", "ZheDuanLinebut", QStringLiteral("折断线"), QStringLiteral("绘图/专业工具"), QStringLiteral("折断线"), "ZheDuanLinemenu", 35, -1, 10, 0, TCommandBar::Palette, false, false);
    tool("chord", "Chordbut", QStringLiteral("弧型"), QStringLiteral("绘图"), QStringLiteral("弧型"), "Chordmenu", 6, -1, 10, 1, TCommandBar::Palette, false, false);
    tool("liang", "Liangbut", QStringLiteral("梁"), QStringLiteral("绘图/专业工具"), QStringLiteral("梁"), "Liangmenu", 33, -1, 11, 0, TCommandBar::Palette, false, false);
    tool("pie", "Piebut", QStringLiteral("扇型"), QStringLiteral("绘图"), QStringLiteral("扇型"), "Piemenu", 7, -1, 11, 1, TCommandBar::Palette, false, false);
    tool("menjia", "Menjiabut", QStringLiteral("门架"), QStringLiteral("绘图/专业工具"), QStringLiteral("门架"), "Menjiamenu", 34, -1, 12, 0, TCommandBar::Palette, false, false);
    tool("arrowline", "arrowlinebut", QStringLiteral("标注线"), QStringLiteral("绘图"), QStringLiteral("标称线"), "arrowlinemenu", 13, -1, 12, 1, TCommandBar::Palette, false, false);
    tool("tadiao", "tadiaobut", QStringLiteral("塔吊"), QStringLiteral("绘图/专业工具"), QStringLiteral("塔吊"), "Tadiaomenu", 41, -1, 13, 0, TCommandBar::Palette, false, false);
    tool("arrowdbline", "ArrowdbLinebut", QStringLiteral("箭头线"), QStringLiteral("绘图"), QStringLiteral("箭头"), "ArrowdbLinemenu", 14, -1, 13, 1, TCommandBar::Palette, false, false);
    tool("tielu", "btnCreateTielu", QStringLiteral("铁路线"), QStringLiteral("绘图/专业工具"), QStringLiteral("铁路线"), "menuTielu", 37, -1, 14, 0, TCommandBar::Palette, false, false);
    tool("mtext", "MTextbut", QStringLiteral("文本"), QStringLiteral("绘图"), QStringLiteral("文本"), "Mtextmenu", 18, -1, 14, 1, TCommandBar::Palette, false, false);
    tool("dblinearc", "btnCreateDBLineArc", QStringLiteral("道路线"), QStringLiteral("绘图/专业工具"), QStringLiteral("道路线"), "menuDBLineArc", 38, -1, 15, 0, TCommandBar::Palette, false, false);
    tool("picture", "picturebut", QStringLiteral("图片"), QString(), QString(), "", 26, -1, 15, 1, TCommandBar::Palette, false, false);
    tool("dbcross", "btnCreateDBCross", QStringLiteral("十字路口"), QStringLiteral("绘图/专业工具"), QStringLiteral("十字路口"), "menuCreateDBCross", 39, -1, 16, 0, TCommandBar::Palette, false, false);
    tool("tuli", "tulibut", QStringLiteral("图例"), QString(), QString(), "", 24, -1, 16, 1, TCommandBar::Palette, false, false);
    tool("dbthreefork", "btnCreateDBThreefork", QStringLiteral("三岔口"), QStringLiteral("绘图/专业工具"), QStringLiteral("三岔路口"), "menuCreateDBThreefork", 40, -1, 17, 0, TCommandBar::Palette, false, false);
    // From row 17 to row 23 only column 0 is filled, so the palette grid is not a full rectangle
    // and its layout cannot be derived by counting entries.
    tool("flowline", "btnCreateFlowLine", QStringLiteral("流程图连接线"), QString(), QString(), "", 22, -1, 18, 0, TCommandBar::Palette, false, false);
    // The five flowchart boxes share toolId 21 and differ in shapeKind, 0 to 4. One factory
    // therefore serves them all: flowdiamond, for example, stands for CreateTool(21, 2). Code that
    // has to tell these tools apart must compare the key or the shape kind, as the id is the same.
    tool("flowrect", "btnCreateRectFlowChart", QStringLiteral("流程图"), QString(), QString(), "", 21, 0, 19, 0, TCommandBar::Palette, false, false);
    tool("flowparallelogram", "btnCreateRRectFlowChart", QStringLiteral("流程图"), QString(), QString(), "", 21, 1, 20, 0, TCommandBar::Palette, false, false);
    tool("flowdiamond", "btnCreateDiamondFlowChart", QStringLiteral("流程图"), QString(), QString(), "", 21, 2, 21, 0, TCommandBar::Palette, false, false);
    tool("flowellipse", "btnCreateEllipseFlowChart", QStringLiteral("流程图"), QString(), QString(), "", 21, 3, 22, 0, TCommandBar::Palette, false, false);
    tool("flowroundrect", "btnCreateRoudRectFlowChart", QStringLiteral("流程图"), QString(), QString(), "", 21, 4, 23, 0, TCommandBar::Palette, false, false);
    // Hidden altogether, menu item and button, yet it still holds row 24, column 0 and can be
    // found by key.
    tool("line", "linebut", QStringLiteral("直线"), QStringLiteral("绘图/线"), QStringLiteral("直线"), "linemenu", 1, -1, 24, 0, TCommandBar::Palette, false, true);
    tool("rmtext", "RMtextbut", QStringLiteral("斜文本"), QStringLiteral("绘图"), QStringLiteral("斜文本"), "RMtextmenu", 19, -1, 24, 1, TCommandBar::Palette, false, false);
    // Changes the entry appended just before, rmtext, because the helper has no parameter for this
    // flag. A row inserted between the two statements would lose its button instead.
    t.back().buttonHidden = true;
    // The tools on the bottom bar pass pressesSelect = true, unlike those on the palette. Their
    // positions start at 1, and the column stays 0 because the bar is a single line.
    tool("rotate", "rotatebut", QStringLiteral("旋转"), QStringLiteral("修改"), QStringLiteral("旋转"), "rotatememu", 44, -1, 1, 0, TCommandBar::BottomBar, true, false);
    tool("mirror", "btnMirrorCmd", QStringLiteral("镜像"), QStringLiteral("修改"), QStringLiteral("镜像"), "mirrormenu", 45, -1, 2, 0, TCommandBar::BottomBar, true, false);
    tool("addpoint", "addpointbut", QStringLiteral("加点"), QStringLiteral("修改"), QStringLiteral("加点"), "addpointmenu", 46, -1, 3, 0, TCommandBar::BottomBar, true, false);
    tool("delpoint", "delpointbut", QStringLiteral("删点"), QStringLiteral("修改"), QStringLiteral("删点"), "delpointmenu", 47, -1, 4, 0, TCommandBar::BottomBar, true, false);
    tool("fillet", "filletbut", QStringLiteral("圆角"), QStringLiteral("修改"), QStringLiteral("圆角"), "filletmenu", 50, -1, 5, 0, TCommandBar::BottomBar, true, false);
    tool("breakpoint", "breakposbut", QStringLiteral("断开"), QStringLiteral("修改"), QStringLiteral("断开"), "breakpointmenu", 49, -1, 6, 0, TCommandBar::BottomBar, true, false);
    tool("link", "linkbut", QStringLiteral("连接"), QStringLiteral("修改"), QStringLiteral("连接"), "linkmenu", 52, -1, 7, 0, TCommandBar::BottomBar, true, false);
    // Style bar buttons share everything but key, button name and hint, so a loop adds them. Class
    // template argument deduction turns the literals into const char*, which gives the tuples one
    // common type; a braced list needs that, and character arrays of different lengths would not
    // have it.
    for (const auto& [key, button, hint] : {std::tuple{"penstyle", "btnpenstyle", "线条样式"}, std::tuple{"penwidth", "btnpenwidth", "线条宽度"},
                                            std::tuple{"pencolor", "clpenbut", "线条颜色"}, std::tuple{"brushstyle", "brushstylebut", "填充样式"},
                                            std::tuple{"brushcolor", "clbrushbut", "填充颜色"}, std::tuple{"font", "fontbut", "字体"}}) {
        // Being static, the counter outlives the loop pass and numbers the buttons 0 to 5,
        // penstyle to font. It is never reset, so this relies on BuildTable running once, from the
        // static in CommandTable; a second run would start at 6.
        static int place = 0;
        // The empty caption means no menu item. The hint needs fromUtf8 because, unlike in the
        // rows above, it is a plain char literal holding Chinese text.
        action(key, QString(), QString(), "", "", TCommandBar::StyleBar, place++, QString::fromUtf8(hint), false, false, button);
    }
    // Commands on the active drawing or its window show disabled while no
    // document window is open. The tools stay enabled: one chosen before a
    // window opens waits for it.
    const QStringList onDocument = {
        "fileclose", "filesave", "filesaveas", "saveemf", "pagesetup", "preview", "print", "undo", "redo", "cut",
        "copy", "paste", "copytobmp", "delete", "selectall", "drawingsettings", "copymove", "closebreakline",
        "group", "ungroup", "combine", "explode", "transform", "playtop", "playbottom", "properties", "savetuku",
        "getbrushentity", "savebrush", "zoomin", "zoomout", "fillform", "previouszoom", "picktext",
        "pmtsettings", "cascade", "tilehorizontal", "tilevertical", "minimizeall", "arrange", "penstyle",
        "penwidth", "pencolor", "brushstyle", "brushcolor", "font"};
    // The list is matched by exact key. A misspelt or renamed key raises no error; its command
    // simply stays enabled without a document, as filenew, fileopen and about do on purpose of
    // being absent from the list. The test on kind keeps a tool's flag false even if its key were
    // listed.
    for (TCommandEntry& e : t)
        e.needsDocument = e.kind == TCommandKind::Action && onDocument.contains(e.key);
    return t;
}

// Built at first use, even when that use is RegisterToolFactory, so the built-in factories are in
// place before a replacement is stored and cannot overwrite it later. A std::map also keeps its
// other entries where they are when an id is added.
std::map<int, TToolFactory>& Factories()
{
    static std::map<int, TToolFactory> factories = [] {
        std::map<int, TToolFactory> f;
        // These factories ignore the shape kind. Each call makes a new object owned by the
        // returned pointer, and since that pointer is a unique_ptr to CCommand, the tool is
        // deleted through its base class, which requires a virtual destructor there.
        f[CmdCreateLine] = [](int) { return std::unique_ptr<CCommand>(new CCreateLine); };
        f[CmdCreateBreakLine] = [](int) { return std::unique_ptr<CCommand>(new CCreateBreakLine); };
        f[CmdMove] = [](int) { return std::unique_ptr<CCommand>(new CMove); };
        f[CmdCreateRect] = [](int) { return std::unique_ptr<CCommand>(new CCreateRect); };
        f[CmdCreateCircle] = [](int) { return std::unique_ptr<CCommand>(new CCreateCircle); };
        f[CmdCreateEllipse] = [](int) { return std::unique_ptr<CCommand>(new CCreateEllipse); };
        f[CmdCreateArc] = [](int) { return std::unique_ptr<CCommand>(new CCreateArc); };
        f[CmdCreateChord] = [](int) { return std::unique_ptr<CCommand>(new CCreateChord); };
        f[CmdCreatePie] = [](int) { return std::unique_ptr<CCommand>(new CCreatePie); };
        f[CmdCreateRoundRect] = [](int) { return std::unique_ptr<CCommand>(new CCreateRoundRect); };
        f[CmdCreatePolygon] = [](int) { return std::unique_ptr<CCommand>(new CCreatePolygon); };
        f[CmdCreateBezierLine] = [](int) { return std::unique_ptr<CCommand>(new CCreateBezierLine); };
        f[CmdCreateMText] = [](int) { return std::unique_ptr<CCommand>(new CCreateMText); };
        f[CmdCreateRMText] = [](int) { return std::unique_ptr<CCommand>(new CCreateRMText); };
        f[CmdCreateAllEntity] = [](int) { return std::unique_ptr<CCommand>(new CCreateAllEntity); };
        f[CmdCreatepic] = [](int) { return std::unique_ptr<CCommand>(new CCreatepic); };
        f[CmdRotate] = [](int) { return std::unique_ptr<CCommand>(new CRotate); };
        f[CmdMirror] = [](int) { return std::unique_ptr<CCommand>(new CMirror); };
        f[CmdAddpoint] = [](int) { return std::unique_ptr<CCommand>(new CAddpoint); };
        f[CmdDelpoint] = [](int) { return std::unique_ptr<CCommand>(new CDelpoint); };
        f[CmdBreakpoint] = [](int) { return std::unique_ptr<CCommand>(new CBreakpoint); };
        f[CmdFilletCmd] = [](int) { return std::unique_ptr<CCommand>(new CFilletCmd); };
        f[CmdLinkbreakline] = [](int) { return std::unique_ptr<CCommand>(new CLinkbreakline); };
        // Added last, so a symbol tool with the same id as an entry above takes its place.
        // SymbolToolFactories must not call back into this map, for instance through
        // RegisterToolFactory: entering a static's initialisation again from within itself is
        // undefined behaviour.
        for (const auto& [id, make] : SymbolToolFactories())
            f[id] = make;
        return f;
    }();
    return factories;
}

}  // namespace

const std::vector<TCommandEntry>& CommandTable()
{
    // Built on the first call and constant from then on, so references to the table and pointers
    // into it stay valid until the program's statics are destroyed.
    static const std::vector<TCommandEntry> table = BuildTable();
    return table;
}

// Walks the table in order and compares keys case-sensitively; with two equal keys the earlier row
// would win, so keys have to be unique. The result points into the static table: callers do not
// own it, and must expect null for an unknown key.
const TCommandEntry* FindCommand(const QString& key)
{
    for (const TCommandEntry& entry : CommandTable())
        if (entry.key == key)
            return &entry;
    return nullptr;
}

TToolFactory RegisterToolFactory(int toolId, TToolFactory factory)
{
    // For a new id, operator[] first inserts an empty factory, and that is what the caller gets
    // back. Putting it back later leaves the id in the map with an empty value: after registering
    // f for an unused id 99 and then restoring the answer, 99 is still a key but makes nothing.
    return std::exchange(Factories()[toolId], std::move(factory));
}

bool HasToolFactory(int toolId)
{
    const auto found = Factories().find(toolId);
    // Finding the id is not enough, because a restored or deliberately empty factory leaves its
    // key behind; the second test asks whether there is something to call.
    return found != Factories().end() && found->second;
}

std::unique_ptr<CCommand> CreateTool(int toolId, int shapeKind)
{
    const auto found = Factories().find(toolId);
    // Both cases, unknown id and empty factory, end in null. Without the second test the call
    // below would throw std::bad_function_call.
    if (found == Factories().end() || !found->second)
        return nullptr;
    // The shape kind is passed on unchecked; it is up to the factory to use it or, like the
    // built-in ones above, to ignore it. The caller owns the new tool.
    return found->second(shapeKind);
}

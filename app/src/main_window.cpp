#include "app/main_window.h"

#include <string>
#include <vector>

#include "app/shutdown.h"
#include "app/window_buttons.h"
#include "common/shell_globals.h"
#include "common/wide_text.h"
#include "platform/paths.h"
#include "tasks/task_state.h"

namespace zuvola {

namespace {

constexpr int kNavigationTreeId = 5;
constexpr int kFirstPage = 6;  // the pages 6 to 11 belong to the navigation items 1 to 6
constexpr int kPageCount = 6;
constexpr int kVideoListTreeId = 13;
constexpr int kImageListTreeId = 37;
constexpr int kPdfListTreeId = 49;
constexpr int kSameFolderCheck = 31;

// The page names of the navigation items 1 to 5; the about item has none.
constexpr const char* kPageNames[] = {kPageVideo, kPageImage, kPagePdf, kPageWord, kPagePpt};

struct NavigationItem {
  const char* name;
  const char* picture;  // under 资源文件/
};
constexpr NavigationItem kNavigationItems[] = {
    {"视屏压缩", "movie.png"}, {"图片压缩", "image.png"}, {"PDF压缩", "PDF.png"},
    {"Word压缩", "WORD.png"},  {"PPT压缩", "PPT.png"},    {"关于我们", "about.png"},
};

struct ComboEntries {
  int id;
  std::vector<const char*> entries;
  int defaultEntry;
};
// In the order the combo boxes are filled.
const ComboEntries kCombos[] = {
    {26,
     {"320X240", "480X320", "640X480", "720X480(480P)", "800X600", "960X720", "1024X720", "1280X720(720P)"},
     3},
    {19, {"自动", "16:9", "4:3", "3:2", "2:1", "2.35:1", "1.85:1"}, 0},
    {22, {"自动", "600kbps", "1500kbps", "3000kbps", "5000kbps", "10000kbps"}, 0},
    {23, {"自动", "30FPS", "60FPS"}, 0},
    {24, {"自动", "32 kbps", "160 kbps", "320 kbps"}, 0},
    {25, {"自动", "11025Hz", "22050Hz", "24000Hz", "48000Hz"}, 0},
};

constexpr const char* kListColumns[] = {"title", "check", "insize", "inpx",  "outsize", "outpx",
                                        "zip",   "state", "ID",     "pos",   "index",   "isselect"};

HELE Element(int id) { return XC_GetObjectByID(MainWindow, id); }

std::u16string LayoutFile(const char* relative) {
  return AnsiToWide(platform::ProgramFile(std::string("/布局文件/") + relative));
}

void SkinWindowButtons() {
  for (int button : {1, 2, 3, 4}) SkinWindowButton(MainWindow, button);
}

void BuildNavigationTree() {
  NavigationTree = Element(kNavigationTreeId);
  HELE tree = NavigationTree;
  XTree_EnableConnectLine(tree, FALSE, FALSE);
  XTree_SetItemHeightDefault(tree, 50, 60);
  HBKM background = XEle_GetBkManager(tree);
  XBkM_AddFill(background, XC_TREE_ITEM_STATE_STAY, MakeRgb(60, 74, 134), 255);
  XBkM_AddFill(background, XC_TREE_ITEM_STATE_SELECT, MakeRgb(17, 35, 107), 255);
  XTree_SetItemTemplateXML(tree, LayoutFile("left_tree/left_tree.xml").c_str());
  XTree_SetItemTemplateXMLSel(tree, LayoutFile("left_tree/left_tree_ser.xml").c_str());
  HXCGUI adapter = XAdTree_Create();
  XTree_BindAdapter(tree, adapter);
  XAdTree_AddColumn(adapter, u"name");
  XAdTree_AddColumn(adapter, u"image");
  for (const NavigationItem& item : kNavigationItems) {
    int itemId = XAdTree_InsertItemText(adapter, AnsiToWide(item.name).c_str(), XC_ID_ROOT, XC_ID_LAST);
    std::u16string picture = AnsiToWide(platform::ProgramFile(std::string("/资源文件/") + item.picture));
    XAdTree_SetItemImage(adapter, itemId, 1, XImage_LoadFile(picture.c_str(), TRUE));
  }
}

// The option combo boxes with their template, their one-column adapter and their entries; the default entry is
// selected from code, which raises no selection event.
void FillComboBoxes() {
  for (const ComboEntries& combo : kCombos) {
    HELE box = Element(combo.id);
    XComboBox_SetItemTemplateXML(box, LayoutFile("XML_template/ComboBox_ListBox_Item.xml").c_str());
    HXCGUI adapter = XAdTable_Create();
    XComboBox_BindAdapter(box, adapter);
    XAdTable_AddColumn(adapter, u"name1");
    for (const char* entry : combo.entries) XAdTable_AddItemText(adapter, AnsiToWide(entry).c_str());
    XComboBox_SetSelItem(box, combo.defaultEntry);
  }
}

// The three task list views share their look and their adapter's columns; the adapter is returned.
HXCGUI BuildListTree(int treeId) {
  HELE tree = Element(treeId);
  XTree_SetItemHeightDefault(tree, 120, 140);
  XTree_EnableConnectLine(tree, FALSE, TRUE);
  HBKM background = XEle_GetBkManager(tree);
  XBkM_AddFill(background, XC_TREE_ITEM_STATE_STAY, MakeRgb(10, 106, 148), 150);
  XBkM_AddFill(background, XC_TREE_ITEM_STATE_LEAVE, MakeRgb(14, 156, 218), 50);
  XBkM_AddFill(background, XC_TREE_ITEM_STATE_SELECT, MakeRgb(14, 156, 218), 150);
  XTree_SetItemTemplateXML(tree, LayoutFile("right_list/right_tree.xml").c_str());
  HXCGUI adapter = XAdTree_Create();
  XTree_BindAdapter(tree, adapter);
  for (const char* column : kListColumns) XAdTree_AddColumn(adapter, AnsiToWide(column).c_str());
  return adapter;
}

void HideAllPages() {
  for (int page = kFirstPage; page < kFirstPage + kPageCount; ++page) XEle_ShowEle(Element(page), FALSE);
}

void* Handler(int (*adapter)(int, BOOL*)) { return reinterpret_cast<void*>(adapter); }

}  // namespace

int MakeRgb(int red, int green, int blue) { return (red & 0xFF) | (green & 0xFF) << 8 | (blue & 0xFF) << 16; }

void BuildMainWindow() {
  WorkState.Set(kWorkIdle);
  MainWindow = XC_LoadLayout(LayoutFile("main.xml").c_str(), nullptr);
  SkinWindowButtons();
  XWnd_SetMinimumSize(MainWindow, 1200, 700);

  BuildNavigationTree();
  XEle_RegEventC(NavigationTree, XE_TREE_SELECT, Handler(OnNavigationSelectAdapter));

  FillComboBoxes();

  XWnd_AdjustLayout(MainWindow);
  HideAllPages();
  XWnd_RedrawWnd(MainWindow, TRUE);

  XBtn_SetCheck(Element(kSameFolderCheck), TRUE);

  VideoListAdapter = BuildListTree(kVideoListTreeId);

  XWnd_RegEventC(MainWindow, WM_DESTROY, reinterpret_cast<void*>(OnWindowDestroyAdapter));

  ImageListAdapter = BuildListTree(kImageListTreeId);

  XRichEdit_EnableEvent_XE_RICHEDIT_CHANGE(Element(57), TRUE);
  XRichEdit_EnableEvent_XE_RICHEDIT_CHANGE(Element(56), TRUE);

  PdfListAdapter = BuildListTree(kPdfListTreeId);

  XWnd_RedrawWnd(MainWindow, TRUE);
  XWnd_AdjustLayout(MainWindow);
  XWnd_ShowWindow(MainWindow, SW_HIDE);
  XRunXCGUI();
  XExitXCGUI();
}

int OnNavigationSelect(int itemId, BOOL*) {
  if (itemId < 1 || itemId > kPageCount) return 0;
  int chosenPage = kFirstPage - 1 + itemId;
  for (int page = kFirstPage; page < kFirstPage + kPageCount; ++page) {
    XEle_ShowEle(Element(page), page == chosenPage ? TRUE : FALSE);
  }
  XWnd_RedrawWnd(MainWindow, TRUE);
  if (itemId <= 5) PageState.pageName.Set(kPageNames[itemId - 1]);
  return 0;
}

int OnNavigationSelectAdapter(int itemId, BOOL* handled) { return OnNavigationSelect(itemId, handled); }

}  // namespace zuvola

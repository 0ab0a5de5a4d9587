/*
 * Builds the main window on the calling thread, wires its elements to their handlers by numeric
 * id, then runs that thread's kit loop. BuildMainWindow loads the layout into the shared
 * MainWindow, skins the window buttons, fills the navigation tree and the option combo boxes,
 * hides all six pages, and builds the three task list views, keeping their adapters in
 * VideoListAdapter, ImageListAdapter and PdfListAdapter. MainWindowBuilt is cleared at the start
 * and set only after every handler is registered and the window is hidden, so true means the build
 * has finished. Afterwards OnNavigationSelect decides which page is visible and records its name
 * in PageState.
 */
#include "app/main_window.h"

#include "app/detail/start_timing.h"

#include <string>
#include <vector>

#include "app/detail/start_timing.h"
#include "app/shutdown.h"
#include "app/window_buttons.h"
#include "common/shell_globals.h"
#include "common/wide_text.h"
#include "jobs/batch_start.h"
#include "platform/paths.h"
#include "tasks/file_adding.h"
#include "tasks/folder_adding.h"
#include "tasks/list_views.h"
#include "tasks/option_panels.h"
#include "tasks/row_actions.h"
#include "tasks/task_state.h"

namespace zuvola {

namespace {

constexpr int kNavigationTreeId = 5;
constexpr int kFirstPage = 6;  // the pages 6 to 11 belong to the navigation items 1 to 6
// With six pages, item n maps to page kFirstPage - 1 + n; for example, item 3 gives page 8 and
// item 6 gives page 11.
constexpr int kPageCount = 6;
// These are the element ids of the three task list trees; BuildListTree gives each one the same
// look and the same adapter columns.
constexpr int kVideoListTreeId = 13;
constexpr int kImageListTreeId = 37;
constexpr int kPdfListTreeId = 49;
// This box is only checked during the build; no handler is registered on it in this file.
constexpr int kSameFolderCheck = 31;

// The page names of the navigation items 1 to 5; the about item has none.
constexpr const char* kPageNames[] = {kPageVideo, kPageImage, kPagePdf, kPageWord, kPagePpt};

// Each entry is one row of the navigation tree: the text goes in the adapter's "name" column and
// the picture in its "image" column, index 1.
struct NavigationItem {
  const char* name;
  const char* picture;  // under 资源文件/
};
// OnNavigationSelect maps item ids 1 to 6 to pages 6 to 11 and to kPageNames, so the order here
// has to match those orders.
constexpr NavigationItem kNavigationItems[] = {
    {"视屏压缩", "movie.png"}, {"图片压缩", "image.png"}, {"PDF压缩", "PDF.png"},
    {"Word压缩", "WORD.png"},  {"PPT压缩", "PPT.png"},    {"关于我们", "about.png"},
};

using EntryHandler = int (*)(int, BOOL*);

// Each entry describes one option combo box: its element id, its entry texts, the index selected
// during the build, and an optional handler.
struct ComboEntries {
  int id;
  std::vector<const char*> entries;
  int defaultEntry;
  // Registered for the entry-selected event before the default is selected; the resolution box has none here (its
  // selection-finished handler comes later).
  EntryHandler onSelect;
};
// In the order the combo boxes are filled.
const ComboEntries kCombos[] = {
    {26,
     {"320X240", "480X320", "640X480", "720X480(480P)", "800X600", "960X720", "1024X720", "1280X720(720P)"},
     3,
     nullptr},
    {19, {"自动", "16:9", "4:3", "3:2", "2:1", "2.35:1", "1.85:1"}, 0, OnVideoAspectSelectAdapter},
    {22, {"自动", "600kbps", "1500kbps", "3000kbps", "5000kbps", "10000kbps"}, 0, OnVideoBitrateSelectAdapter},
    {23, {"自动", "30FPS", "60FPS"}, 0, OnVideoFrameRateSelectAdapter},
    {24, {"自动", "32 kbps", "160 kbps", "320 kbps"}, 0, OnAudioBitrateSelectAdapter},
    {25, {"自动", "11025Hz", "22050Hz", "24000Hz", "48000Hz"}, 0, OnAudioSampleRateSelectAdapter},
};

// These are the column names every task list adapter gets, added in this order by BuildListTree.
constexpr const char* kListColumns[] = {"title", "check", "insize", "inpx",  "outsize", "outpx",
                                        "zip",   "state", "ID",     "pos",   "index",   "isselect"};


// This turns a path relative to the layout folder into the kit's wide text; for example,
// "main.xml" becomes ProgramFile("/布局文件/main.xml").
std::u16string LayoutFile(const char* relative) {
  return AnsiToWide(platform::ProgramFile(std::string("/布局文件/") + relative));
}

// The main window skins all four buttons, the menu button included, while the welcome window skins
// only 1, 2 and 4.
void SkinWindowButtons() {
  for (int button : {1, 2, 3, 4}) SkinWindowButton(MainWindow, button);
}

// The tree is stored in the shared NavigationTree, given its look and item templates, and then
// bound to a two-column adapter with one root item per kNavigationItems entry.
void BuildNavigationTree() {
  NavigationTree = MainWindowElement(kNavigationTreeId);
  HELE tree = NavigationTree;
  XTree_EnableConnectLine(tree, FALSE, FALSE);
  XTree_SetItemHeightDefault(tree, 50, 60);
  HBKM background = XEle_GetBkManager(tree);
  // Colours come from MakeRgb, so (60, 74, 134) becomes 60 + 74*256 + 134*65536 = 8800828; each
  // fill also gets an alpha of 255.
  XBkM_AddFill(background, XC_TREE_ITEM_STATE_STAY, MakeRgb(60, 74, 134), 255);
  XBkM_AddFill(background, XC_TREE_ITEM_STATE_SELECT, MakeRgb(17, 35, 107), 255);
  XTree_SetItemTemplateXML(tree, LayoutFile("left_tree/left_tree.xml").c_str());
  // This second template is set for the selected item, separately from the plain one.
  XTree_SetItemTemplateXMLSel(tree, LayoutFile("left_tree/left_tree_ser.xml").c_str());
  HXCGUI adapter = XAdTree_Create();
  XTree_BindAdapter(tree, adapter);
  XAdTree_AddColumn(adapter, u"name");
  XAdTree_AddColumn(adapter, u"image");
  for (const NavigationItem& item : kNavigationItems) {
    // The new item is appended last under the root, and the id returned here is used to attach the
    // picture to that same item.
    int itemId = XAdTree_InsertItemText(adapter, AnsiToWide(item.name).c_str(), XC_ID_ROOT, XC_ID_LAST);
    std::u16string picture = AnsiToWide(platform::ProgramFile(std::string("/资源文件/") + item.picture));
    XAdTree_SetItemImage(adapter, itemId, 1, XImage_LoadFile(picture.c_str(), TRUE));
  }
}

// The option combo boxes with their template, their one-column adapter and their entries; the default entry is
// selected from code, which raises no selection event.
void FillComboBoxes() {
  for (const ComboEntries& combo : kCombos) {
    HELE box = MainWindowElement(combo.id);
    XComboBox_SetItemTemplateXML(box, LayoutFile("XML_template/ComboBox_ListBox_Item.xml").c_str());
    HXCGUI adapter = XAdTable_Create();
    XComboBox_BindAdapter(box, adapter);
    XAdTable_AddColumn(adapter, u"name1");
    for (const char* entry : combo.entries) XAdTable_AddItemText(adapter, AnsiToWide(entry).c_str());
    if (combo.onSelect != nullptr) XEle_RegEventC(box, XE_COMBOBOX_SELECT, reinterpret_cast<void*>(combo.onSelect));
    // The default is an index into entries; for example, 3 on box 26 selects "720X480(480P)". Each
    // onSelect handler was registered just above, before this line.
    XComboBox_SetSelItem(box, combo.defaultEntry);
  }
}

// The three task list views share their look and their adapter's columns; the adapter is returned.
HXCGUI BuildListTree(int treeId) {
  HELE tree = MainWindowElement(treeId);
  XTree_SetItemHeightDefault(tree, 120, 140);
  XTree_EnableConnectLine(tree, FALSE, TRUE);
  HBKM background = XEle_GetBkManager(tree);
  // There are three fills: hover with alpha 150, leave with alpha 50 and selected with alpha 150.
  // Leave and selected share a colour and differ only in alpha.
  XBkM_AddFill(background, XC_TREE_ITEM_STATE_STAY, MakeRgb(10, 106, 148), 150);
  XBkM_AddFill(background, XC_TREE_ITEM_STATE_LEAVE, MakeRgb(14, 156, 218), 50);
  XBkM_AddFill(background, XC_TREE_ITEM_STATE_SELECT, MakeRgb(14, 156, 218), 150);
  XTree_SetItemTemplateXML(tree, LayoutFile("right_list/right_tree.xml").c_str());
  HXCGUI adapter = XAdTree_Create();
  XTree_BindAdapter(tree, adapter);
  for (const char* column : kListColumns) XAdTree_AddColumn(adapter, AnsiToWide(column).c_str());
  return adapter;
}

// This hides pages 6 to 11; no page is visible again until the navigation handler shows one.
void HideAllPages() {
  for (int page = kFirstPage; page < kFirstPage + kPageCount; ++page) XEle_ShowEle(MainWindowElement(page), FALSE);
}

// Registers handler on the element with this id; handlers take the event's values (after the element, or with it
// first for the forms registered through RegisterWithElement).
template <typename Function>
void Register(int id, int event, Function* handler) {
  XEle_RegEventC(MainWindowElement(id), event, reinterpret_cast<void*>(handler));
}

template <typename Function>
void RegisterWithElement(int id, int event, Function* handler) {
  XEle_RegEventC1(MainWindowElement(id), event, reinterpret_cast<void*>(handler));
}

}  // namespace

// Each component is masked before shifting, so a value past 255 wraps, for example 300 & 0xFF =
// 44, rather than spilling into the next component.
int MakeRgb(int red, int green, int blue) { return (red & 0xFF) | (green & 0xFF) << 8 | (blue & 0xFF) << 16; }

void BuildMainWindow() {
  // The flag is cleared first so it stays false for the whole build; it is set again only at the
  // very end.
  MainWindowBuilt.store(false);
  WorkState.Set(kWorkIdle);
  // The handle goes into the shared MainWindow before any step below that refers to it.
  MainWindow = XC_LoadLayout(LayoutFile("main.xml").c_str(), nullptr);
  // This pause is for tests and sits between loading the layout and registering handlers. Its
  // default of 0 makes PauseFor do nothing.
  detail::PauseFor(detail::MainBuildPauseMilliseconds);
  SkinWindowButtons();
  // The minimum size of 1200 by 700 is the same one the welcome window sets.
  XWnd_SetMinimumSize(MainWindow, 1200, 700);

  BuildNavigationTree();
  Register(kNavigationTreeId, XE_TREE_SELECT, OnNavigationSelectAdapter);
  Register(34, XE_BNCLICK, OnAddFilesButtonClickAdapter);

  FillComboBoxes();

  // The layout is adjusted, every page is hidden, and the window is redrawn, so the window starts
  // with no page showing.
  XWnd_AdjustLayout(MainWindow);
  HideAllPages();
  XWnd_RedrawWnd(MainWindow, TRUE);

  // Buttons 28, 42 and 65 all use AddFilesToCurrentPageAdapter, so a single handler serves the add
  // buttons of every page.
  Register(28, XE_BNCLICK, AddFilesToCurrentPageAdapter);
  Register(12, XE_BNCLICK, AddFolderToCurrentPageAdapter);
  Register(30, XE_BNCLICK, ClearCurrentPageListAdapter);

  XBtn_SetCheck(MainWindowElement(kSameFolderCheck), TRUE);

  VideoListAdapter = BuildListTree(kVideoListTreeId);
  Register(kVideoListTreeId, XE_TREE_TEMP_CREATE_END, OnVideoItemTemplateCreatedAdapter);
  Register(kVideoListTreeId, XE_TREE_SELECT, OnVideoListSelectAdapter);

  Register(15, XE_BNCLICK, OnVideoModeSizeClickAdapter);
  Register(16, XE_BNCLICK, OnVideoMode800kClickAdapter);
  Register(17, XE_BNCLICK, OnVideoFormatMp4ClickAdapter);
  Register(18, XE_BNCLICK, OnVideoFormatKeepClickAdapter);
  // The resolution box, 26, gets a select-end handler rather than a select handler, and only after
  // FillComboBoxes has already set its default.
  Register(26, XE_COMBOBOX_SELECT_END, OnVideoResolutionSelectAdapter);
  // The change event is enabled on each edit before its handler is registered. Boxes 20 and 21
  // share one handler, unlike the image pair, 56 and 57, below.
  XRichEdit_EnableEvent_XE_RICHEDIT_CHANGE(MainWindowElement(20), TRUE);
  XRichEdit_EnableEvent_XE_RICHEDIT_CHANGE(MainWindowElement(21), TRUE);
  Register(20, XE_RICHEDIT_CHANGE, OnVideoCustomSizeChangedAdapter);
  Register(21, XE_RICHEDIT_CHANGE, OnVideoCustomSizeChangedAdapter);
  Register(27, XE_BNCLICK, OnStartCompressionClickAdapter);
  Register(29, XE_BNCLICK, OnChooseOutputFolderClickAdapter);
  // Destroying the main window ends the whole process through EndProgram; the welcome window
  // registers the same handler.
  XWnd_RegEventC(MainWindow, WM_DESTROY, reinterpret_cast<void*>(OnWindowDestroyAdapter));

  ImageListAdapter = BuildListTree(kImageListTreeId);
  Register(42, XE_BNCLICK, AddFilesToCurrentPageAdapter);
  Register(kImageListTreeId, XE_TREE_TEMP_CREATE_END, OnImageItemTemplateCreatedAdapter);
  Register(kImageListTreeId, XE_TREE_SELECT, OnImageListSelectAdapter);
  Register(47, XE_BNCLICK, OnImageModeShrinkClickAdapter);
  Register(48, XE_BNCLICK, OnImageModeNormalClickAdapter);
  Register(54, XE_BNCLICK, OnImageModeClearClickAdapter);
  Register(55, XE_BNCLICK, OnImageFormatJpgClickAdapter);
  Register(50, XE_BNCLICK, OnImageFormatPngClickAdapter);
  Register(53, XE_BNCLICK, OnImageFormatKeepClickAdapter);

  XRichEdit_EnableEvent_XE_RICHEDIT_CHANGE(MainWindowElement(57), TRUE);
  XRichEdit_EnableEvent_XE_RICHEDIT_CHANGE(MainWindowElement(56), TRUE);
  Register(56, XE_RICHEDIT_CHANGE, OnImageWidthChangedAdapter);
  Register(57, XE_RICHEDIT_CHANGE, OnImageHeightChangedAdapter);
  Register(58, XE_SLIDERBAR_CHANGE, OnImageQualityChangedAdapter);

  PdfListAdapter = BuildListTree(kPdfListTreeId);
  Register(65, XE_BNCLICK, AddFilesToCurrentPageAdapter);
  Register(kPdfListTreeId, XE_TREE_TEMP_CREATE_END, OnPdfItemTemplateCreatedAdapter);
  Register(kPdfListTreeId, XE_TREE_SELECT, OnPdfListSelectAdapter);
  Register(63, XE_SLIDERBAR_CHANGE, OnPdfQualityChangedAdapter);
  Register(60, XE_BNCLICK, OnPdfModeShrinkClickAdapter);
  Register(61, XE_BNCLICK, OnPdfModeNormalClickAdapter);
  Register(62, XE_BNCLICK, OnPdfModeClearClickAdapter);

  // This is the only registration that goes through RegisterWithElement, so its handler receives
  // the element as its first value.
  RegisterWithElement(93, XE_BUTTON_CHECK, OnSelectAllCheckedAdapter);

  // Once all lists exist, the window is redrawn and laid out again and then hidden; nothing in
  // this file shows it.
  XWnd_RedrawWnd(MainWindow, TRUE);
  XWnd_AdjustLayout(MainWindow);
  XWnd_ShowWindow(MainWindow, SW_HIDE);
  // The flag is set only after every handler and the hide, so true means the build is complete.
  MainWindowBuilt.store(true);
  // This call blocks in the kit loop on this thread; the kit exit runs only once the loop has
  // ended.
  XRunXCGUI();
  XExitXCGUI();
}

int OnNavigationSelect(int itemId, BOOL*) {
  // Ids outside 1 to 6 change nothing and return 0.
  if (itemId < 1 || itemId > kPageCount) return 0;
  int chosenPage = kFirstPage - 1 + itemId;
  for (int page = kFirstPage; page < kFirstPage + kPageCount; ++page) {
    // Exactly one page, the chosen one, ends up shown.
    XEle_ShowEle(MainWindowElement(page), page == chosenPage ? TRUE : FALSE);
  }
  XWnd_RedrawWnd(MainWindow, TRUE);
  // The about item, 6, has no entry among the five names, so the recorded page name stays as it
  // was.
  if (itemId <= 5) PageState.pageName.Set(kPageNames[itemId - 1]);
  return 0;
}

int OnNavigationSelectAdapter(int itemId, BOOL* handled) { return OnNavigationSelect(itemId, handled); }

}  // namespace zuvola

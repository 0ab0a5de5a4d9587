/* The window kit's C interface. Programs reach it only through these functions; texts are UTF-16 (char16_t) and
 * every handle is opaque. Any thread may call any function: the kit carries the call to its own thread and returns
 * the result. A window belongs to the thread that loaded it, and that window's handlers run on that thread inside
 * its XRunXCGUI loop or its message pumping (XC_WaitMessages, XC_ProcessMessages, or a modal box or dialog). */
#ifndef ZUVOLA_XCGUI_H
#define ZUVOLA_XCGUI_H

#include <stdint.h>

#ifdef __cplusplus
#define XC_API extern "C" __attribute__((visibility("default")))
#else
#define XC_API __attribute__((visibility("default")))
#endif

typedef int BOOL;
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

typedef void* HXCGUI;   /* any kit object */
typedef void* HWINDOW;  /* a window loaded from a layout */
typedef void* HELE;     /* an element of a window (buttons, texts, edits, sliders... are elements) */
typedef void* HIMAGE;   /* a picture */
typedef void* HBKM;     /* an element's background manager */
typedef void* HDRAW;    /* a drawing context, valid only while a paint handler runs */

typedef struct RECT {
  int left;
  int top;
  int right;
  int bottom;
} RECT;

/* Object type numbers, for XC_IsHXCGUI. Every element kind is also an XC_ELE. */
enum XC_OBJECT_TYPE {
  XC_WINDOW = 1,
  XC_IMAGE = 4,
  XC_BKMANAGER = 5,
  XC_DRAW = 6,
  XC_ADAPTER = 7,
  XC_ELE = 21,
  XC_BUTTON = 22,
  XC_RICHEDIT = 23,
  XC_SLIDERBAR = 24,
  XC_SHAPE_TEXT = 25,
  XC_SHAPE_GIF = 26,
  XC_TREE = 27,
  XC_COMBOBOX = 28,
  XC_LIST = 29,
  XC_PROGRESSBAR = 33,
};

/* Element events and the handler each takes. With XEle_RegEventC the handler receives the values after the element;
 * with XEle_RegEventC1 it receives the element first. Every handler returns 0 unless it means otherwise and may set
 * *pbHandled to stop the handlers registered after it (for the paint event: to stop the kit's own drawing). */
enum XC_ELEMENT_EVENT {
  XE_PAINT = 2,               /* int (HDRAW hDraw, BOOL* pbHandled) */
  XE_MOUSESTAY = 6,           /* int (BOOL* pbHandled): the mouse came over the element */
  XE_BNCLICK = 34,            /* int (BOOL* pbHandled) */
  XE_BUTTON_CHECK = 35,       /* int (BOOL bCheck, BOOL* pbHandled) */
  XE_SLIDERBAR_CHANGE = 63,   /* int (int pos, BOOL* pbHandled) */
  XE_COMBOBOX_SELECT = 71,    /* int (int iItem, BOOL* pbHandled) */
  XE_COMBOBOX_SELECT_END = 74,/* int (int iItem, BOOL* pbHandled) */
  XE_TREE_TEMP_CREATE_END = 122, /* int (void* pItem, BOOL* pbHandled); pItem's first field is the 32-bit row id */
  XE_TREE_SELECT = 126,       /* int (int nItemID, BOOL* pbHandled) */
  XE_RICHEDIT_CHANGE = 161,   /* int (BOOL* pbHandled) */
};

/* Window events: Windows message numbers and the kit's own. Handlers: int (BOOL* pbHandled). */
enum XC_WINDOW_EVENT {
  WM_DESTROY = 2,            /* the window is being destroyed; its elements still answer */
  XWM_WINDPROC_PAINT_END = 0x7014, /* the window has been painted and is shown on the screen */
};

/* Drawing states. Background entries are drawn when their state shares a bit with the element's current state. */
enum XC_STATE {
  XC_STATE_ENABLE = 1,
  XC_BUTTON_STATE_LEAVE = 16,
  XC_BUTTON_STATE_STAY = 32,
  XC_BUTTON_STATE_DOWN = 64,
  XC_TREE_ITEM_STATE_LEAVE = 128,
  XC_TREE_ITEM_STATE_STAY = 256,
  XC_TREE_ITEM_STATE_SELECT = 512,
};

/* Layout size types for XEle_SetLayoutWidth / height. */
enum XC_LAYOUT_SIZE {
  XC_LAYOUT_SIZE_FIXED = 0, /* the given number of pixels */
  XC_LAYOUT_SIZE_FILL = 1,  /* an equal share of the space the fixed siblings leave */
  XC_LAYOUT_SIZE_AUTO = 2,  /* the element's natural size */
};

/* XWnd_ShowWindow commands (the Windows numbers). */
enum XC_SHOW_COMMAND {
  SW_HIDE = 0,
  SW_SHOWNORMAL = 1,
  SW_MAXIMIZE = 3,
  SW_SHOW = 5,
  SW_MINIMIZE = 6,
  SW_RESTORE = 9,
};

/* XC_MessageBox flags and results: the kit's own. No button flag gives one OK button. */
enum XC_MESSAGEBOX_FLAG {
  XC_MB_OK = 1,
  XC_MB_CANCEL = 2,
  XC_MB_ICON_APP = 0x1000,
  XC_MB_ICON_INFO = 0x2000,
  XC_MB_ICON_QUESTION = 0x4000,
  XC_MB_ICON_ERROR = 0x8000,
  XC_MB_ICON_WARNING = 0x10000,
};

/* XC_SystemMessageBox flags and results: the Windows numbers. */
enum XC_SYSTEM_MESSAGEBOX {
  MB_OK = 0x0,
  MB_OKCANCEL = 0x1,
  MB_YESNOCANCEL = 0x3,
  MB_YESNO = 0x4,
  MB_ICONERROR = 0x10,
  MB_ICONQUESTION = 0x20,
  MB_ICONWARNING = 0x30,
  MB_ICONINFORMATION = 0x40,
  MB_TASKMODAL = 0x2000,
  IDOK = 1,
  IDCANCEL = 2,
  IDYES = 6,
  IDNO = 7,
};

typedef intptr_t (*XC_UiThreadFunction)(intptr_t data);

/* The kit as a whole. */
XC_API BOOL XInitXCGUI(const char16_t* pText);
XC_API void XRunXCGUI(void);
XC_API void XExitXCGUI(void);
XC_API BOOL XC_LoadResource(const char16_t* pFileName);
XC_API HWINDOW XC_LoadLayout(const char16_t* pFileName, HXCGUI hParent);
XC_API HXCGUI XC_GetObjectByID(HWINDOW hWindow, int nID);
XC_API BOOL XC_IsHXCGUI(HXCGUI hXCGUI, int nType);
XC_API intptr_t XC_CallUiThread(XC_UiThreadFunction pCall, intptr_t data);

/* The calling thread's kit messages (beyond the original interface). XC_WaitMessages waits the given milliseconds
 * on a deadline while dispatching them; XC_ProcessMessages dispatches those waiting and returns their number. */
XC_API BOOL XC_WaitMessages(int64_t milliseconds);
XC_API int XC_ProcessMessages(void);

/* The loss of the display (beyond the original interface). When the connection to the display breaks (the X server
 * ends, as at a logout), the kit calls the registered function once, on the kit's own thread, before the process
 * would end by Qt's own exit; the function is expected to end the process itself. With no function registered, or
 * when it returns, the process ends as Qt ends it. Registering replaces the function before; NULL removes it. */
typedef void (*XC_DisplayLostFunction)(void);
XC_API void XC_SetDisplayLostHandler(XC_DisplayLostFunction pFun);

/* Texts. Program text is UTF-8. Lengths of -1 mean "up to and with the terminating zero"; with no output buffer
 * the functions return the size the output needs (in char16_t units or bytes, the terminator included). */
XC_API int XC_AnsiToUnicode(const char* pIn, int inLen, char16_t* pOut, int outLen);
XC_API int XC_UnicodeToAnsi(const char16_t* pIn, int inLen, char* pOut, int outLen);
XC_API const char* XC_wtoa(const char16_t* pValue); /* valid on the calling thread until its next XC_wtoa */

/* Message boxes and dialogs. Each waits for the answer while the calling thread's kit messages go on. */
XC_API int XC_MessageBox(HWINDOW hWindow, const char16_t* pText, const char16_t* pCaption, int nFlags);
XC_API int XC_SystemMessageBox(const char16_t* pText, const char16_t* pCaption, unsigned int uType);
/* pFilter is "description|*.a;*.b|description|*.c"; the result is the chosen full path or "" on cancel, valid on the
 * calling thread until its next dialog. */
XC_API const char16_t* XC_OpenFileDialog(HWINDOW hOwner, const char16_t* pFilter, const char16_t* pFileName);
XC_API const char16_t* XC_BrowseForFolder(HWINDOW hOwner, const char16_t* pTitle, BOOL bShowFiles);

/* Windows. */
XC_API void XWnd_AdjustLayout(HWINDOW hWindow);
XC_API void XWnd_RedrawWnd(HWINDOW hWindow, BOOL bImmediate);
XC_API BOOL XWnd_RegEventC(HWINDOW hWindow, int nEvent, void* pFun);
XC_API void XWnd_SetMinimumSize(HWINDOW hWindow, int width, int height);
XC_API void XWnd_SetTransparentAlpha(HWINDOW hWindow, unsigned char alpha);
XC_API BOOL XWnd_ShowWindow(HWINDOW hWindow, int nCmdShow);

/* Elements. */
XC_API void XEle_AdjustLayout(HELE hEle);
XC_API void XEle_EnableBkTransparent(HELE hEle, BOOL bEnable);
XC_API HBKM XEle_GetBkManager(HELE hEle);
XC_API void XEle_GetClientRect(HELE hEle, RECT* pRect);
XC_API void XEle_RedrawEle(HELE hEle, BOOL bImmediate);
XC_API BOOL XEle_RegEventC(HELE hEle, int nEvent, void* pFun);
XC_API BOOL XEle_RegEventC1(HELE hEle, int nEvent, void* pFun);
XC_API void XEle_SetLayoutWidth(HELE hEle, int nType, int nWidth);
XC_API BOOL XEle_ShowEle(HELE hEle, BOOL bShow);

/* Buttons. */
XC_API void XBtn_AddAnimationFrame(HELE hEle, HIMAGE hImage, unsigned int uElapse);
XC_API void XBtn_EnableAnimation(HELE hEle, BOOL bEnable, BOOL bLoopPlay);
XC_API BOOL XBtn_IsCheck(HELE hEle);
XC_API BOOL XBtn_SetCheck(HELE hEle, BOOL bCheck);

/* Background managers. Colours are red | green << 8 | blue << 16. */
XC_API void XBkM_AddFill(HBKM hBkM, int nState, int color, unsigned char alpha);
XC_API void XBkM_AddImage(HBKM hBkM, int nState, HIMAGE hImage);
XC_API void XBkM_Clear(HBKM hBkM);
XC_API BOOL XBkM_Draw(HBKM hBkM, int nState, HDRAW hDraw, const RECT* pRect);

/* Pictures. Stretched pictures fill the rectangle they are drawn into; others keep their size. */
XC_API HIMAGE XImage_LoadFile(const char16_t* pFileName, BOOL bStretch);
XC_API HIMAGE XImage_LoadFileRect(const char16_t* pFileName, int x, int y, int cx, int cy);
XC_API HIMAGE XImage_LoadMemory(const void* pBuffer, int nSize, BOOL bStretch);
/* Releases the handle; an element that shows the picture keeps it until it shows another. */
XC_API void XImage_Release(HIMAGE hImage);

/* Rich edits. nOutlen counts char16_t units, the terminating zero included. */
XC_API void XRichEdit_EnableEvent_XE_RICHEDIT_CHANGE(HELE hEle, BOOL bEnable);
XC_API int XRichEdit_GetText(HELE hEle, char16_t* pOut, int nOutlen);
XC_API int XRichEdit_GetTextLength(HELE hEle);
XC_API void XRichEdit_SetText(HELE hEle, const char16_t* pString);

/* Progress bars, sliders and shapes. */
XC_API void XProgBar_SetPos(HELE hEle, int pos);
XC_API void XProgBar_SetSpaceTwo(HELE hEle, int leftSize, int rightSize);
XC_API void XSliderBar_SetPos(HELE hEle, int pos);
XC_API const char16_t* XShapeText_GetText(HXCGUI hTextBlock); /* valid on the calling thread until its next call */
XC_API void XShapeText_SetText(HXCGUI hTextBlock, const char16_t* pName);
XC_API void XShapeGif_SetImage(HXCGUI hShape, HIMAGE hImage);

/* Adapters: plain data that trees and combo boxes show. A tree adapter holds rows (with a parent, for nesting) whose
 * cells are texts by column name, plus pictures by column index; a table adapter holds plain rows. Rows are found by
 * their id, which never repeats within an adapter, not even after XAdTree_DeleteItemAll. A cell never written reads
 * as "". XAdTree_GetItemTextEx's text is valid on the calling thread until its next call. */
XC_API HXCGUI XAdTree_Create(void);
XC_API int XAdTree_AddColumn(HXCGUI hAdapter, const char16_t* pName); /* the column's index, or -1 */
/* nParentID 0 puts the row at the top level; insertID XC_ID_LAST (-3) appends it after the parent's last row, and
 * an index from 0 puts it before the parent's row of that index. The result is the new row's id, or -1. */
XC_API int XAdTree_InsertItemText(HXCGUI hAdapter, const char16_t* pValue, int nParentID, int insertID);
XC_API int XAdTree_InsertItemTextEx(HXCGUI hAdapter, const char16_t* pName, const char16_t* pValue, int nParentID,
                                    int insertID);
XC_API BOOL XAdTree_SetItemTextEx(HXCGUI hAdapter, int nItemID, const char16_t* pName, const char16_t* pValue);
XC_API const char16_t* XAdTree_GetItemTextEx(HXCGUI hAdapter, int nItemID, const char16_t* pName);
XC_API BOOL XAdTree_SetItemImage(HXCGUI hAdapter, int nItemID, int iColumn, HIMAGE hImage);
XC_API void XAdTree_DeleteItemAll(HXCGUI hAdapter);

XC_API HXCGUI XAdTable_Create(void);
XC_API int XAdTable_AddColumn(HXCGUI hAdapter, const char16_t* pName);
XC_API int XAdTable_AddItemText(HXCGUI hAdapter, const char16_t* pValue); /* first column; the new row's index */

/* Trees. Each row is drawn from the row template (the selected row from the selected-row template when one is set):
 * the kit builds a row's objects only while the row is on screen, fills the objects bound to columns from the
 * row's cells, and then raises XE_TREE_TEMP_CREATE_END. Objects of a row that leaves the screen or is rebuilt are
 * released: their handles then name nothing, and the row gets new objects when it is built again. */
enum XC_TREE_POSITION {
  XC_ID_ROOT = 0,
  XC_ID_LAST = -3,
};
/* What XE_TREE_TEMP_CREATE_END hands its handlers: the record of the row that was built, valid while they run. */
typedef struct XC_TREE_ITEM {
  int32_t nID;    /* the row id */
  int32_t nDepth; /* 0 for a top-level row */
} XC_TREE_ITEM;
XC_API void XTree_BindAdapter(HELE hEle, HXCGUI hAdapter);
XC_API BOOL XTree_SetItemTemplateXML(HELE hEle, const char16_t* pXmlFile);
XC_API BOOL XTree_SetItemTemplateXMLSel(HELE hEle, const char16_t* pXmlFile);
XC_API void XTree_SetItemHeightDefault(HELE hEle, int nHeight, int nSelHeight);
XC_API void XTree_EnableConnectLine(HELE hEle, BOOL bEnable, BOOL bSolid);
XC_API BOOL XTree_DeleteItemAll(HELE hEle); /* every row, from the tree and its adapter */
/* The object with the template id nTempItemID of the row's objects, or 0 when the row has none on screen. Inside a
 * XE_TREE_TEMP_CREATE_END handler it gives the objects of the build that raised that event. */
XC_API HXCGUI XTree_GetTemplateObject(HELE hEle, int nItemID, int nTempItemID);
XC_API int XTree_GetItemIDFromHXCGUI(HELE hEle, HXCGUI hXCGUI); /* the row holding the object, or -1 */
XC_API void XTree_RefreshItem(HELE hEle, int nItemID);         /* builds the row's objects anew when on screen */
XC_API BOOL XTree_SetSelectItem(HELE hEle, int nItemID);       /* from code: raises no event */

/* Combo boxes. The entries are the bound table adapter's rows; the list shows the column that the item template
 * binds (the first column without a template). A user's choice raises XE_COMBOBOX_SELECT and then
 * XE_COMBOBOX_SELECT_END, both with the 0-based index; XComboBox_SetSelItem from code raises neither. */
XC_API void XComboBox_BindAdapter(HELE hEle, HXCGUI hAdapter);
XC_API BOOL XComboBox_SetItemTemplateXML(HELE hEle, const char16_t* pXmlFile);
XC_API BOOL XComboBox_SetSelItem(HELE hEle, int iIndex);

#endif

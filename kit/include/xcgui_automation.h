/* Driving the kit as a user would, for tests and end-to-end runs only. Actions raise the same events a user's
 * action raises; the answers of message boxes and dialogs can be queued before they open, and what each one showed
 * is recorded. */
#ifndef ZUVOLA_XCGUI_AUTOMATION_H
#define ZUVOLA_XCGUI_AUTOMATION_H

#include "xcgui.h"

/* Dialog kinds and the fields recorded for each dialog that opened. */
enum XAUTO_DIALOG_KIND {
  XAUTO_MESSAGE_BOX = 1,        /* XC_MessageBox */
  XAUTO_SYSTEM_MESSAGE_BOX = 2, /* XC_SystemMessageBox */
  XAUTO_FILE_DIALOG = 3,
  XAUTO_FOLDER_BROWSER = 4,
};
enum XAUTO_DIALOG_FIELD {
  XAUTO_FIELD_TEXT = 1,      /* message text; the file dialog's initial file name */
  XAUTO_FIELD_CAPTION = 2,   /* caption; the folder browser's title */
  XAUTO_FIELD_FILTER = 3,    /* the file dialog's filter */
  XAUTO_FIELD_ANSWER = 4,    /* the path given back */
  XAUTO_FIELD_WORDS = 5,     /* the texts of a shown dialog's own labels and buttons, joined by "|": a box's buttons;
                                a file dialog's or folder browser's "look in", file name and file type labels, then
                                its accept and reject buttons */
  XAUTO_FIELD_FILE_LIST = 6, /* an open file dialog's files as its list shows them now: a file's name, size, type
                                and date joined by "|" (each whole, before its column shortens it), one file a
                                line */
  XAUTO_FIELD_KIND = 10,
  XAUTO_FIELD_FLAGS = 11,    /* message box flags; the folder browser's show-files choice */
  XAUTO_FIELD_RESULT = 12,   /* the message box's result */
  XAUTO_FIELD_ANSWERED_BY_QUEUE = 13,
  XAUTO_FIELD_OPEN = 14,         /* 1 while the dialog or box is on the screen, 0 once it closed */
  XAUTO_FIELD_CUT_COLUMNS = 15,  /* an open file dialog's size, type and date columns narrower than their texts;
                                    -1 when its detail list is not shown */
};

/* Finding things. A window is found by its layout file's name ("main.xml") or its title. */
XC_API HWINDOW XAuto_FindWindow(const char16_t* pNameOrTitle);
XC_API HELE XAuto_FindElement(HWINDOW hWindow, int nID);

/* Acting as the user. */
XC_API BOOL XAuto_Click(HELE hEle);
XC_API BOOL XAuto_SetCheck(HELE hEle, BOOL bCheck);
XC_API BOOL XAuto_TypeText(HELE hEle, const char16_t* pText); /* replaces a rich edit's text as typing would */
XC_API BOOL XAuto_MoveSlider(HELE hEle, int pos);
XC_API BOOL XAuto_HoverElement(HELE hEle, BOOL bOver);    /* the mouse comes over the element or leaves it */
XC_API BOOL XAuto_CloseWindow(HWINDOW hWindow);            /* the window's close box */
/* Resizes the window as a drag of its edges would, never below its minimum size. */
XC_API BOOL XAuto_ResizeWindow(HWINDOW hWindow, int width, int height);

/* Reading. Texts are copied into pOut (nOutLen char16_t units with the terminator) and their length returned. */
XC_API int XAuto_GetText(HXCGUI hObject, char16_t* pOut, int nOutLen);
XC_API int XAuto_GetShownText(HXCGUI hObject, char16_t* pOut, int nOutLen); /* as drawn: a long text may end in "…" */
XC_API int XAuto_GetToolTip(HXCGUI hObject, char16_t* pOut, int nOutLen);   /* the tool tip the mouse would show */
XC_API BOOL XAuto_IsChecked(HELE hEle);
XC_API int XAuto_GetState(HELE hEle);          /* current drawing state: 1, or 16 / 32 / 64 for a button */
XC_API BOOL XAuto_IsVisible(HXCGUI hObject);   /* shown, with every parent and the window shown */
XC_API BOOL XAuto_GetRect(HXCGUI hObject, RECT* pRect); /* element: in window coordinates; window: on screen */
XC_API int XAuto_GetLayoutWidth(HELE hEle);    /* the fixed layout width, or -1 for fill or auto */
XC_API int XAuto_GetPos(HELE hEle);            /* a slider's or a progress bar's position */
XC_API int XAuto_GetAnimationFrameCount(HELE hEle);

/* Dialogs. Queued answers are taken in order by the next dialog of the kind; a message box's answer is its
 * result, a file dialog's or folder browser's is the path ("" for cancel). */
XC_API void XAuto_QueueMessageBoxAnswer(int result);
XC_API void XAuto_QueuePathAnswer(int kind, const char16_t* pPath);
XC_API int XAuto_GetDialogCount(void);
XC_API int XAuto_GetDialogText(int index, int field, char16_t* pOut, int nOutLen);
XC_API int XAuto_GetDialogValue(int index, int field);
/* Closes every open dialog and box as its close box would (a test's way out when its keys were lost); the number
 * closed. */
XC_API int XAuto_CloseDialogs(void);

/* Pictures and waiting. */
XC_API BOOL XAuto_SaveWindowPng(HWINDOW hWindow, const char16_t* pFileName);
XC_API int XAuto_GetPictureCount(void); /* pictures the kit holds now: loaded, cut or shown, and not yet let go */
/* Waits until the kit has carried out everything posted to it and the window's thread (every thread with kit
 * messages when hWindow is 0) has an empty queue and runs no handler, or waits for its messages. */
XC_API BOOL XAuto_WaitIdle(HWINDOW hWindow, int timeoutMilliseconds);

/* Trees and combo boxes. Rows on screen are those whose objects exist, in the order shown. Scrolling takes a pixel
 * position from the top (clamped) and gives back the position reached. A click on a row's object scrolls the row
 * into view first and then acts as the user on it (a check button toggles). */
XC_API int XAuto_GetTreeRowsOnScreen(HELE hTree, int* pIds, int nMax); /* the number on screen */
XC_API int XAuto_ScrollTree(HELE hTree, int position);
XC_API BOOL XAuto_ScrollTreeToItem(HELE hTree, int nItemID);
XC_API BOOL XAuto_ClickTreeObject(HELE hTree, int nItemID, int nTempItemID);
XC_API BOOL XAuto_SelectTreeItem(HELE hTree, int nItemID);  /* as the user: raises XE_TREE_SELECT */
XC_API int XAuto_GetTreeSelection(HELE hTree);              /* the selected row's id, or -1 */
XC_API int XAuto_GetTreeBuildCount(HELE hTree);             /* row builds since the tree was made */
XC_API BOOL XAuto_ChooseComboItem(HELE hCombo, int index);  /* opens the list and chooses as the user */
XC_API int XAuto_GetComboSelection(HELE hCombo);            /* the selected index, or -1 */
XC_API int XAuto_GetComboItemCount(HELE hCombo);
XC_API int XAuto_GetComboItemText(HELE hCombo, int index, char16_t* pOut, int nOutLen);
XC_API BOOL XAuto_IsComboOpen(HELE hCombo);

#endif

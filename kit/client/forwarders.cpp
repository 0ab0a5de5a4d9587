// Every function of the kit's interface, bound by name from "XCGUI.so" at its first call and kept for the rest of
// the run (program folder first). A missing library or function ends the program with a message naming both and
// exit code -1.
#include "platform/library.h"
#include "xcgui.h"
#include "xcgui_automation.h"

#define ZUVOLA_FORWARD(Result, Name, Parameters, Arguments)                          \
  XC_API Result Name Parameters {                                                    \
    static platform::LazyFunction<Result Parameters> bound{"XCGUI.so", #Name};       \
    return bound() Arguments;                                                        \
  }

ZUVOLA_FORWARD(BOOL, XInitXCGUI, (const char16_t* a), (a))
ZUVOLA_FORWARD(void, XRunXCGUI, (void), ())
ZUVOLA_FORWARD(void, XExitXCGUI, (void), ())
ZUVOLA_FORWARD(BOOL, XC_LoadResource, (const char16_t* a), (a))
ZUVOLA_FORWARD(HWINDOW, XC_LoadLayout, (const char16_t* a, HXCGUI b), (a, b))
ZUVOLA_FORWARD(HXCGUI, XC_GetObjectByID, (HWINDOW a, int b), (a, b))
ZUVOLA_FORWARD(BOOL, XC_IsHXCGUI, (HXCGUI a, int b), (a, b))
ZUVOLA_FORWARD(intptr_t, XC_CallUiThread, (XC_UiThreadFunction a, intptr_t b), (a, b))
ZUVOLA_FORWARD(BOOL, XC_WaitMessages, (int64_t a), (a))
ZUVOLA_FORWARD(int, XC_ProcessMessages, (void), ())
ZUVOLA_FORWARD(int, XC_AnsiToUnicode, (const char* a, int b, char16_t* c, int d), (a, b, c, d))
ZUVOLA_FORWARD(int, XC_UnicodeToAnsi, (const char16_t* a, int b, char* c, int d), (a, b, c, d))
ZUVOLA_FORWARD(const char*, XC_wtoa, (const char16_t* a), (a))
ZUVOLA_FORWARD(int, XC_MessageBox, (HWINDOW a, const char16_t* b, const char16_t* c, int d), (a, b, c, d))
ZUVOLA_FORWARD(int, XC_SystemMessageBox, (const char16_t* a, const char16_t* b, unsigned int c), (a, b, c))
ZUVOLA_FORWARD(const char16_t*, XC_OpenFileDialog, (HWINDOW a, const char16_t* b, const char16_t* c), (a, b, c))
ZUVOLA_FORWARD(const char16_t*, XC_BrowseForFolder, (HWINDOW a, const char16_t* b, BOOL c), (a, b, c))

ZUVOLA_FORWARD(void, XWnd_AdjustLayout, (HWINDOW a), (a))
ZUVOLA_FORWARD(void, XWnd_RedrawWnd, (HWINDOW a, BOOL b), (a, b))
ZUVOLA_FORWARD(BOOL, XWnd_RegEventC, (HWINDOW a, int b, void* c), (a, b, c))
ZUVOLA_FORWARD(void, XWnd_SetMinimumSize, (HWINDOW a, int b, int c), (a, b, c))
ZUVOLA_FORWARD(void, XWnd_SetTransparentAlpha, (HWINDOW a, unsigned char b), (a, b))
ZUVOLA_FORWARD(BOOL, XWnd_ShowWindow, (HWINDOW a, int b), (a, b))

ZUVOLA_FORWARD(void, XEle_AdjustLayout, (HELE a), (a))
ZUVOLA_FORWARD(void, XEle_EnableBkTransparent, (HELE a, BOOL b), (a, b))
ZUVOLA_FORWARD(HBKM, XEle_GetBkManager, (HELE a), (a))
ZUVOLA_FORWARD(void, XEle_GetClientRect, (HELE a, RECT* b), (a, b))
ZUVOLA_FORWARD(void, XEle_RedrawEle, (HELE a, BOOL b), (a, b))
ZUVOLA_FORWARD(BOOL, XEle_RegEventC, (HELE a, int b, void* c), (a, b, c))
ZUVOLA_FORWARD(BOOL, XEle_RegEventC1, (HELE a, int b, void* c), (a, b, c))
ZUVOLA_FORWARD(void, XEle_SetLayoutWidth, (HELE a, int b, int c), (a, b, c))
ZUVOLA_FORWARD(BOOL, XEle_ShowEle, (HELE a, BOOL b), (a, b))

ZUVOLA_FORWARD(void, XBtn_AddAnimationFrame, (HELE a, HIMAGE b, unsigned int c), (a, b, c))
ZUVOLA_FORWARD(void, XBtn_EnableAnimation, (HELE a, BOOL b, BOOL c), (a, b, c))
ZUVOLA_FORWARD(BOOL, XBtn_IsCheck, (HELE a), (a))
ZUVOLA_FORWARD(BOOL, XBtn_SetCheck, (HELE a, BOOL b), (a, b))

ZUVOLA_FORWARD(void, XBkM_AddFill, (HBKM a, int b, int c, unsigned char d), (a, b, c, d))
ZUVOLA_FORWARD(void, XBkM_AddImage, (HBKM a, int b, HIMAGE c), (a, b, c))
ZUVOLA_FORWARD(void, XBkM_Clear, (HBKM a), (a))
ZUVOLA_FORWARD(BOOL, XBkM_Draw, (HBKM a, int b, HDRAW c, const RECT* d), (a, b, c, d))

ZUVOLA_FORWARD(HIMAGE, XImage_LoadFile, (const char16_t* a, BOOL b), (a, b))
ZUVOLA_FORWARD(HIMAGE, XImage_LoadFileRect, (const char16_t* a, int b, int c, int d, int e), (a, b, c, d, e))
ZUVOLA_FORWARD(HIMAGE, XImage_LoadMemory, (const void* a, int b, BOOL c), (a, b, c))

ZUVOLA_FORWARD(void, XRichEdit_EnableEvent_XE_RICHEDIT_CHANGE, (HELE a, BOOL b), (a, b))
ZUVOLA_FORWARD(int, XRichEdit_GetText, (HELE a, char16_t* b, int c), (a, b, c))
ZUVOLA_FORWARD(int, XRichEdit_GetTextLength, (HELE a), (a))
ZUVOLA_FORWARD(void, XRichEdit_SetText, (HELE a, const char16_t* b), (a, b))

ZUVOLA_FORWARD(void, XProgBar_SetPos, (HELE a, int b), (a, b))
ZUVOLA_FORWARD(void, XProgBar_SetSpaceTwo, (HELE a, int b, int c), (a, b, c))
ZUVOLA_FORWARD(void, XSliderBar_SetPos, (HELE a, int b), (a, b))
ZUVOLA_FORWARD(const char16_t*, XShapeText_GetText, (HXCGUI a), (a))
ZUVOLA_FORWARD(void, XShapeText_SetText, (HXCGUI a, const char16_t* b), (a, b))
ZUVOLA_FORWARD(void, XShapeGif_SetImage, (HXCGUI a, HIMAGE b), (a, b))

ZUVOLA_FORWARD(HWINDOW, XAuto_FindWindow, (const char16_t* a), (a))
ZUVOLA_FORWARD(HELE, XAuto_FindElement, (HWINDOW a, int b), (a, b))
ZUVOLA_FORWARD(BOOL, XAuto_Click, (HELE a), (a))
ZUVOLA_FORWARD(BOOL, XAuto_SetCheck, (HELE a, BOOL b), (a, b))
ZUVOLA_FORWARD(BOOL, XAuto_TypeText, (HELE a, const char16_t* b), (a, b))
ZUVOLA_FORWARD(BOOL, XAuto_MoveSlider, (HELE a, int b), (a, b))
ZUVOLA_FORWARD(BOOL, XAuto_HoverElement, (HELE a, BOOL b), (a, b))
ZUVOLA_FORWARD(BOOL, XAuto_CloseWindow, (HWINDOW a), (a))
ZUVOLA_FORWARD(int, XAuto_GetText, (HXCGUI a, char16_t* b, int c), (a, b, c))
ZUVOLA_FORWARD(BOOL, XAuto_IsChecked, (HELE a), (a))
ZUVOLA_FORWARD(int, XAuto_GetState, (HELE a), (a))
ZUVOLA_FORWARD(BOOL, XAuto_IsVisible, (HXCGUI a), (a))
ZUVOLA_FORWARD(BOOL, XAuto_GetRect, (HXCGUI a, RECT* b), (a, b))
ZUVOLA_FORWARD(int, XAuto_GetLayoutWidth, (HELE a), (a))
ZUVOLA_FORWARD(int, XAuto_GetPos, (HELE a), (a))
ZUVOLA_FORWARD(int, XAuto_GetAnimationFrameCount, (HELE a), (a))
ZUVOLA_FORWARD(void, XAuto_QueueMessageBoxAnswer, (int a), (a))
ZUVOLA_FORWARD(void, XAuto_QueuePathAnswer, (int a, const char16_t* b), (a, b))
ZUVOLA_FORWARD(int, XAuto_GetDialogCount, (void), ())
ZUVOLA_FORWARD(int, XAuto_GetDialogText, (int a, int b, char16_t* c, int d), (a, b, c, d))
ZUVOLA_FORWARD(int, XAuto_GetDialogValue, (int a, int b), (a, b))
ZUVOLA_FORWARD(BOOL, XAuto_SaveWindowPng, (HWINDOW a, const char16_t* b), (a, b))
ZUVOLA_FORWARD(BOOL, XAuto_WaitIdle, (HWINDOW a, int b), (a, b))

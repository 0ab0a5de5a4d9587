// The element functions of the interface that every kind shares.
#include <QPainter>

#include "kit_thread.h"
#include "text.h"
#include "window.h"

using namespace zuvola::kit;

XC_API void XEle_AdjustLayout(HELE hEle) {
  OnKit([&] {
    if (auto* element = Lookup<Element>(hEle)) element->AdjustLayout();
  });
}

// update() only asks Qt for a later repaint, so the new transparency shows on the element's next
// paint rather than at once.
XC_API void XEle_EnableBkTransparent(HELE hEle, BOOL bEnable) {
  OnKit([&] {
    if (auto* element = Lookup<Element>(hEle)) {
      element->backgroundTransparent = bEnable != FALSE;
      element->view()->update();
    }
  });
}

XC_API HBKM XEle_GetBkManager(HELE hEle) {
  return OnKit([&]() -> HBKM {
    auto* element = Lookup<Element>(hEle);
    return element != nullptr ? element->background().handle() : nullptr;
  });
}

XC_API void XEle_GetClientRect(HELE hEle, RECT* pRect) {
  // A null pRect returns without touching anything; an unknown handle yields the empty rect {0, 0,
  // 0, 0}.
  if (pRect == nullptr) return;
  // The rect is in the element's own coordinates, so its origin is always 0,0. For example, a view
  // of 120 by 30 gives {0, 0, 120, 30}.
  QSize size = OnKit([&] {
    auto* element = Lookup<Element>(hEle);
    return element != nullptr ? element->view()->size() : QSize(0, 0);
  });
  *pRect = RECT{0, 0, size.width(), size.height()};
}

XC_API void XEle_RedrawEle(HELE hEle, BOOL bImmediate) {
  OnKit([&] {
    if (auto* element = Lookup<Element>(hEle)) element->Redraw(bImmediate != FALSE);
  });
}

XC_API BOOL XEle_RegEventC(HELE hEle, int nEvent, void* pFun) {
  return OnKit([&] {
    auto* element = Lookup<Element>(hEle);
    if (element == nullptr || pFun == nullptr) return FALSE;
    element->AddHandler(nEvent, pFun, false);
    // A paint handler takes over the element's drawing from its next paint on.
    if (nEvent == XE_PAINT) element->Redraw(false);
    return TRUE;
  });
}

// This differs from XEle_RegEventC only in the true passed as AddHandler's third argument; the
// rest of the path is the same.
XC_API BOOL XEle_RegEventC1(HELE hEle, int nEvent, void* pFun) {
  return OnKit([&] {
    auto* element = Lookup<Element>(hEle);
    if (element == nullptr || pFun == nullptr) return FALSE;
    element->AddHandler(nEvent, pFun, true);
    if (nEvent == XE_PAINT) element->Redraw(false);
    return TRUE;
  });
}

XC_API void XEle_SetLayoutWidth(HELE hEle, int nType, int nWidth) {
  OnKit([&] {
    // Only the size is stored here; no layout or redraw follows in this call.
    if (auto* element = Lookup<Element>(hEle)) element->width = LayoutSize{nType, nWidth};
  });
}

XC_API BOOL XEle_ShowEle(HELE hEle, BOOL bShow) {
  return OnKit([&] {
    auto* element = Lookup<Element>(hEle);
    if (element == nullptr) return FALSE;
    element->SetShown(bShow != FALSE);
    return TRUE;
  });
}

// Drawing into a paint handler's context adds to its recording, which the kit shows once the handler is done.
XC_API BOOL XBkM_Draw(HBKM hBkM, int nState, HDRAW hDraw, const RECT* pRect) {
  if (pRect == nullptr) return FALSE;
  // RECT's right and bottom lie just outside the area, while this QRect constructor takes the last
  // pixel inside it. So {10, 20, 110, 50} becomes (10,20) to (109,49), which is 100 by 30.
  QRect rect(QPoint(pRect->left, pRect->top), QPoint(pRect->right - 1, pRect->bottom - 1));
  return OnKit([&] {
    auto* manager = Lookup<BackgroundManager>(hBkM);
    auto* recording = Lookup<DrawRecording>(hDraw);
    if (manager == nullptr || recording == nullptr) return FALSE;
    // The command runs later, when the recording is played, so nState and the local rect are
    // captured by value to outlive this call.
    recording->commands.push_back([entries = manager->entries(), nState, rect](QPainter& painter) {
      DrawBackgroundEntries(painter, entries, rect, nState);
    });
    return TRUE;
  });
}

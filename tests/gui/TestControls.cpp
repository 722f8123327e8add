/*
 * Bodies of the test controls. StandardControl and Dot log each message before their base WndProc
 * handles it. PaintedBox and Dot draw in their own Color. Only filters a message log.
 */
#include "TestControls.h"

#include <algorithm>

namespace kwtest {

void StandardControl::CreateParams(kw::TCreateParams& params) {
  kw::TWinControl::CreateParams(params);
  kw::CreateSubClass(params, base_class_);
  // ORed in after the base fills the params, so the extra style adds to the defaults and never
  // replaces them.
  params.Style |= style_;
}

void StandardControl::WndProc(kw::TMessage& message) {
  received.push_back(message.Msg);
  kw::TWinControl::WndProc(message);
}

void PaintedBox::Paint() {
  // Counted before drawing, so a paint that fails partway still counts.
  ++paints;
  kw::TCanvas* c = Canvas();
  c->Brush()->SetColor(Color());
  c->Pen()->SetColor(kw::clBlack);
  c->Rectangle(ClientRect());
  c->Font()->SetColor(kw::clBlack);
  // A clear brush keeps the fill behind the caption text.
  c->Brush()->SetStyle(kw::bsClear);
  c->TextOut(6, 6, Caption());
}

void Dot::WndProc(kw::TMessage& message) {
  received.push_back(message.Msg);
  kw::TGraphicControl::WndProc(message);
}

void Dot::Paint() {
  kw::TCanvas* c = Canvas();
  c->Brush()->SetColor(Color());
  c->Pen()->SetColor(kw::clNavy);
  c->Ellipse(0, 0, Width(), Height());
}

MessageLog Only(const MessageLog& log, std::initializer_list<UINT> wanted) {
  MessageLog kept;
  // Keeps log order and duplicates, dropping only unwanted messages.
  std::copy_if(log.begin(), log.end(), std::back_inserter(kept),
               [&](UINT m) { return std::find(wanted.begin(), wanted.end(), m) != wanted.end(); });
  return kept;
}

}  // namespace kwtest

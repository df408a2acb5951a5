// The UI layer's seam to a remote graphics terminal.  Every UI operation
// that a remote terminal mirrors calls its operation here before it acts
// locally, the ANSI text path hands its bytes here too, and the key reader
// and the event poll read the terminal's input through it.  With none
// installed (always, in this system's programs: nothing opens a port)
// nothing is sent and nothing is read.
//
// The UI layer decides when to call: the output mirrors only while the
// remote flag is 1, the output mode is 1 and the local-only flag is 0
// (MirrorOn); the ANSI bytes while the remote flag is 1 and local-only is 0;
// the input side while the communication mode is not 0 and local-only is 0.
// An implementation reads the port and the flags from UiLayer() itself.
#pragma once
#include <cstdint>
#include <string_view>

namespace gfxui {

class RemoteMirror {
 public:
  virtual ~RemoteMirror() = default;

  // Output mirrors, one per mirrored UI operation, with the arguments the
  // operation got (OpenWindow's unscaled; DrawText's with the canvas's font
  // kind).  OpenWindow runs the terminal handshake first.
  virtual void SetTextColour(int16_t index) = 0;
  virtual void SetBackColour(int16_t index) = 0;
  virtual void DrawText(std::string_view text, int16_t x, int16_t y, int16_t fontKind) = 0;
  virtual void OpenWindow(std::string_view name, std::string_view title, int16_t x, int16_t y, int16_t w, int16_t h,
                          uint8_t modal) = 0;
  virtual void CloseWindow(std::string_view name) = 0;
  virtual void ActivateWindow(std::string_view name) = 0;
  virtual void AddButton(std::string_view name, int16_t kind, int16_t x, int16_t y, int16_t w, int16_t h) = 0;
  virtual void AddTemplateField(std::string_view name, std::string_view tmpl, int16_t x, int16_t y,
                                int16_t length) = 0;
  virtual void SetFieldText(std::string_view name, std::string_view text) = 0;
  virtual void RemoveField(std::string_view name) = 0;
  virtual void FocusField(std::string_view name) = 0;
  virtual void FieldKey(uint8_t key, int16_t kind) = 0;

  // The ANSI text output's bytes (AnsiOutChar, AnsiOutString).
  virtual void PutByte(uint8_t b) = 0;
  virtual void SendString(std::string_view s) = 0;

  // Input.  CharWaiting: the terminal has sent a character.  ReadInput
  // takes one key or one event string: it returns the key and sets the UI
  // layer's key source and kind, or stores an event string in the UI
  // layer's remote event text and returns 0 with source and kind 0.
  virtual bool CharWaiting() = 0;
  virtual uint8_t ReadInput() = 0;
  // PollEvent's decoding of a waiting event string: the UIEvent code, with
  // the desktop's EventTarget (and ClickColumn, ClickRow or EventValue)
  // set; 0 for a string it does not know.
  virtual int16_t DecodeEvent(std::string_view eventText) = 0;
};

}  // namespace gfxui

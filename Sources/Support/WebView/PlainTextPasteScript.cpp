#include "Support/WebView/PlainTextPasteScript.h"

namespace nuvlo {

namespace {

constexpr std::string_view kSource = R"JS((function () {
  if (window.__nuvloPlainTextPasteInstalled) return;
  window.__nuvloPlainTextPasteInstalled = true;

  function activeRichTextComposerEditor() {
    var focused = document.activeElement;
    var editor = focused && focused.closest ? focused.closest(".rich-text-composer-editor") : null;
    if (!editor || editor.hasAttribute("disabled") || !editor.isContentEditable) return null;
    return editor;
  }

  var PLAIN_INPUT_TYPES = ["text", "search", "url", "tel", "email", "password"];

  function activePlainField() {
    var field = document.activeElement;
    if (!field) return null;
    var isTextArea = field instanceof HTMLTextAreaElement;
    var isPlainInput = field instanceof HTMLInputElement && PLAIN_INPUT_TYPES.indexOf(field.type) !== -1;
    if (!isTextArea && !isPlainInput) return null;
    if (field.disabled || field.readOnly) return null;
    return field;
  }

  function dispatchInput(target, text) {
    try {
      target.dispatchEvent(new InputEvent("input", {
        bubbles: true, composed: true, data: text, inputType: "insertFromPaste"
      }));
    } catch (error) {
      target.dispatchEvent(new Event("input", { bubbles: true, composed: true }));
    }
  }

  function insertIntoField(field, text) {
    try {
      if (document.execCommand("insertText", false, text)) return true;
      var start = field.selectionStart;
      var end = field.selectionEnd;
      if (typeof start !== "number" || typeof end !== "number") return false;
      field.setRangeText(text, start, end, "end");
      dispatchInput(field, text);
      return true;
    } catch (error) {
      return false;
    }
  }

  function insertIntoComposer(editor, text) {
    var selection = window.getSelection();
    var range;
    if (selection && selection.rangeCount > 0 && editor.contains(selection.anchorNode)) {
      range = selection.getRangeAt(0);
    } else {
      range = document.createRange();
      range.selectNodeContents(editor);
      range.collapse(false);
    }
    range.deleteContents();
    var node = document.createTextNode(text);
    range.insertNode(node);
    range.setStartAfter(node);
    range.collapse(true);
    if (selection) {
      selection.removeAllRanges();
      selection.addRange(range);
    }
    dispatchInput(editor, text);
    return true;
  }

  window.__nuvloPlainTextPaste = {
    insert: function (text) {
      if (typeof text !== "string" || text.length === 0) return false;
      var field = activePlainField();
      if (field) return insertIntoField(field, text);
      var editor = activeRichTextComposerEditor();
      if (!editor) return false;
      return insertIntoComposer(editor, text);
    }
  };

  document.addEventListener("keydown", function (event) {
    if (!event.metaKey || !event.shiftKey || event.altKey || event.ctrlKey) return;
    if (String(event.key).toLowerCase() !== "v") return;
    if (activeRichTextComposerEditor() || activePlainField()) event.preventDefault();
  }, true);
})();
)JS";

} // namespace

std::string_view PlainTextPasteScript::source() { return kSource; }

} // namespace nuvlo

#ifndef VORBIX_PLATFORM_MESSAGE_BOX_H
#define VORBIX_PLATFORM_MESSAGE_BOX_H

// A modal error box with a caption, a text and an OK button. The text also
// goes to standard error, so that it is never lost when no display exists.
// Enter, Escape or a click on OK closes it.
//
// VORBIX_MESSAGE_BOX_TIMEOUT_MS (milliseconds), when set, closes the box by
// itself after that time: unattended runs and tests never wait forever.
void showMessageBox(const char* caption, const char* text);

// From now on the text goes to standard error only and no box is opened: a
// program without a display never reaches for one.
void chooseTextOnlyMessages();

#endif

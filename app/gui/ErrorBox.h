#pragma once

#include <exception>
#include <functional>
#include <string>

// The application's one error box: every command's slot ends here with the
// message of the error that ended the command. The text follows the period
// rule of ErrorBoxText; the box is modal, with a stop icon, an OK button and
// the application's title.
void ShowErrorBox(const std::string& message);

// Tests replace the box with a recorder; an empty presenter restores the box.
using TErrorBoxPresenter = std::function<void(const std::string& text)>;
void SetErrorBoxPresenter(TErrorBoxPresenter presenter);

// Runs one command at a slot's boundary: Qt is not exception-safe across its
// event loop, so whatever the command raises is shown here and goes no further.
template <class TCommand>
void RunCommand(TCommand&& command)
{
    try {
        command();
    } catch (const std::exception& e) {
        ShowErrorBox(e.what());
    }
}

#pragma once

#include <QString>
#include <string>

class QLineEdit;

/// The bytes behind an edit that shows a stored text. An edit holds Unicode, so a
/// stored text that is not UTF-8 (a file name in another encoding) shows with
/// replacement characters; as long as the edit still shows what Show put there, the
/// edit stands for the bytes given to Show, so storing the settings keeps them exactly.
/// Once the user changes the text, the edit stands for its text in UTF-8.
class EditBytes {
public:
    /// Shows `bytes` in `edit`.
    void Show(QLineEdit& edit, const std::string& bytes);
    /// The bytes that `edit`, the edit given to Show, stands for.
    std::string Bytes(const QLineEdit& edit) const;

private:
    std::string bytes_;
    QString shown_;
};

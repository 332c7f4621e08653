#pragma once
// Upper-case character casing for an edit box: typing, pasting and setText
// all end up in capitals, and the caret stays where it was.
#include <QLineEdit>
#include <QValidator>

namespace platform {

class UpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

inline void SetUpperCase(QLineEdit* edit) { edit->setValidator(new UpperCaseValidator(edit)); }

}  // namespace platform

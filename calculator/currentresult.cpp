#include "calculator/currentresult.h"

#include "calculator/yuqbd2.h"

namespace calculator {

void CurrentResult::Set(const Result& result)
{
    last_ = result;
    current_ = true;
    emit changed();
}

void CurrentResult::MarkStale()
{
    if (!last_ || !current_)
        return;
    current_ = false;
    emit changed();
}

void CurrentResult::Clear()
{
    if (!last_)
        return;
    last_.reset();
    current_ = false;
    emit changed();
}

const CurrentResult* Record() { return Form1 ? &Form1->Results() : nullptr; }

bool CalculateToGrid(const QString& locator)
{
    if (!Form1)
        return false;
    if (Form1->ItemIndex() != 1)
        Form1->SetItemIndex(1);
    Form1->Edit6->setText(locator);
    return Form1->CalculateAsEnter();
}

std::optional<Result> EnsureCurrent()
{
    if (!Form1 || !Form1->EnsureCurrentResult())
        return std::nullopt;
    return Form1->Results().Current();
}

void TurnAntennaToResult()
{
    if (Form1)
        Form1->TurnAntennaToResult();
}

}  // namespace calculator

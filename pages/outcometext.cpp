#include "pages/outcometext.h"

#include "setup/bustext.h"

#include <algorithm>

QString outcomeText(const chips::Outcome &outcome, const OutcomeWords &words)
{
    // No chip's answer: the bus did not read released after the read.
    if (outcome.heldLine)
        return heldLineText(*outcome.heldLine);
    switch (outcome.nack) {
    case chips::Nack::None:
        return words.ok;
    case chips::Nack::Address:
        return words.address;
    case chips::Nack::ReadAddress:
        return words.readAddress;
    case chips::Nack::Data:
        break;
    }
    if (words.data.isEmpty())
        return {};
    return words.data.at(std::clamp<qsizetype>(outcome.dataIndex, 0, words.data.size() - 1));
}

#include "JsonArrayWriter.h"

TJsonArrayWriter& TJsonArrayWriter::Add(const TJsonWriter& object) {
    if (!FText.isEmpty())
        FText.append(QLatin1Char(','));
    FText.append(object.Text());
    return *this;
}

QString TJsonArrayWriter::Text() const {
    return QLatin1Char('[') + FText + QLatin1Char(']');
}

QString TJsonArrayWriter::ObjectText(TJsonKey key) const {
    QString out;
    out.reserve(FText.size() + key.View.size() + 8);
    out.append(QLatin1String("{\""));
    out.append(key.View); // keys are the protocol's own identifiers: nothing to escape
    out.append(QLatin1String("\":"));
    out.append(Text());
    out.append(QLatin1Char('}'));
    return out;
}

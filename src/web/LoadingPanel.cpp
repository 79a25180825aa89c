/*
 * Draws the cover shown during a load, a large text above a progress bar, and starts hidden until
 * Report() is given a positive maximum.
 */
#include "LoadingPanel.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

TLoadingPanel::TLoadingPanel(QWidget* parent)
    : QWidget(parent), FText(new QLabel(QStringLiteral("Loading..."), this)),
      FBar(new QProgressBar(this)) {
    setObjectName(QStringLiteral("LoadingPanel"));
    setAutoFillBackground(true);
    QFont font = FText->font();
    font.setPointSize(28);
    font.setBold(true);
    font.setItalic(true);
    FText->setFont(font);
    FText->setAlignment(Qt::AlignCenter);
    FBar->setRange(0, 100);
    FBar->setTextVisible(false);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(FText, 1);
    column->addWidget(FBar);
    hide();
}

void TLoadingPanel::Report(int progress, int maximum) {
    if (maximum <= 0) {
        // The bar keeps its last value here, so Percent() still returns it while the panel is
        // hidden.
        hide();
        return;
    }
    // The product is taken in 64 bits so that large counts cannot overflow; 3 of 8 gives 37, and 9
    // of 8 is held at 100.
    FBar->setValue(qBound(0, int(qint64(progress) * 100 / maximum), 100));
    show();
    raise();
}

int TLoadingPanel::Percent() const {
    return FBar->value();
}

void TLoadingPanel::SetText(const QString& text) {
    FText->setText(text);
}

QString TLoadingPanel::Text() const {
    return FText->text();
}

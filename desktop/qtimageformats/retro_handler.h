// Reads one picture of the five Japanese formats from a QIODevice through the decoder libraries.
#pragma once

#include <QByteArray>
#include <QImageIOHandler>

#include "desktop/decode/retro_decode.h"

class RetroImageHandler : public QImageIOHandler {
public:
    bool canRead() const override;
    bool read(QImage* image) override;
    bool supportsOption(ImageOption option) const override;
    QVariant option(ImageOption option) const override;

    // Which of our formats the device's next bytes begin, by content alone; nothing is consumed.
    static RetroFormat Sniff(QIODevice* device);
    // The plug-in key of a format (the usual extension), and the format of a key.
    static QByteArray Key(RetroFormat format);
    static RetroFormat FromKey(const QByteArray& key);

private:
    // Reads the whole file once (the decoders take it whole); false when it is not ours or too
    // large. Size queries and reading share what was read.
    bool Load() const;

    mutable QByteArray file_;
    mutable RetroFormat format_ = RETRO_FORMAT_NONE;
    mutable bool loaded_ = false;
};

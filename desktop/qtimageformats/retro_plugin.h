// The Qt image-format plug-in for the five Japanese formats. The same source builds against Qt 6
// and Qt 5. Its metadata (retro.json) names the keys and MIME types, which Qt and KDE read
// without loading the library.
#pragma once

#include <QImageIOPlugin>

class RetroImagePlugin : public QImageIOPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QImageIOHandlerFactoryInterface" FILE "retro.json")

public:
    Capabilities capabilities(QIODevice* device, const QByteArray& format) const override;
    QImageIOHandler* create(QIODevice* device,
                            const QByteArray& format = QByteArray()) const override;
};

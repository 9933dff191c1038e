#include "desktop/qtimageformats/retro_plugin.h"

#include "desktop/qtimageformats/retro_handler.h"

// Content decides whenever there is a device: ".pic" is also another vendor's format, which
// another plug-in must get the chance to read.
QImageIOPlugin::Capabilities RetroImagePlugin::capabilities(QIODevice* device,
                                                            const QByteArray& format) const {
    if (!device)
        return RetroImageHandler::FromKey(format) != RETRO_FORMAT_NONE ? Capabilities(CanRead)
                                                                       : Capabilities();
    if (!format.isEmpty() && RetroImageHandler::FromKey(format) == RETRO_FORMAT_NONE) return {};
    if (!device->isOpen() || !device->isReadable()) return {};
    return RetroImageHandler::Sniff(device) != RETRO_FORMAT_NONE ? Capabilities(CanRead)
                                                                 : Capabilities();
}

QImageIOHandler* RetroImagePlugin::create(QIODevice* device, const QByteArray& format) const {
    auto* handler = new RetroImageHandler;
    handler->setDevice(device);
    handler->setFormat(format);
    return handler;
}

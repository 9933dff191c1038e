/*
 * Wraps a parsed metafile document that is played back into the rectangle it is drawn in; with no
 * document both sides are 0 and drawing does nothing. Loading swaps a new document in only on
 * success, and copies share one document.
 */
#include "vcl/graphics/metafile_graphic.h"

#include "imageio/metafile/document.h"
#include "vcl/sysutils.h"

#include <QPainter>

namespace vcl {

TMetafile::TMetafile() = default;
TMetafile::~TMetafile() = default;

int TMetafile::Width() const {
    return document_ ? document_->Size().width() : 0;
}
int TMetafile::Height() const {
    return document_ ? document_->Size().height() : 0;
}

void TMetafile::Draw(QPainter& painter, const QRect& rect) const {
    if (!document_ || rect.isEmpty()) return;
    document_->Play(painter, QRectF(rect));
}

void TMetafile::LoadFromBytes(std::span<const uint8_t> bytes) {
    auto document = std::make_shared<imageio::metafile::Document>();
    // Parsed into a fresh document, so a failed load leaves document_ as it was.
    switch (imageio::metafile::Document::Load(bytes, *document)) {
    case imageio::metafile::LoadStatus::Ok:
        break;
    case imageio::metafile::LoadStatus::Truncated:
        throw EReadError("ストリームの読み込みエラー");
    case imageio::metafile::LoadStatus::Invalid:
        throw EInvalidGraphic("メタファイルが不正です");
    }
    document_ = std::move(document);
    Changed();
}

std::unique_ptr<TGraphic> TMetafile::Clone() const {
    auto copy = std::make_unique<TMetafile>();
    copy->document_ = document_;
    return copy;
}

} // namespace vcl

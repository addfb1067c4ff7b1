#include "LayerStyleDialog.h"

#include "ExecAndDispose.h"
#include "KorvalenError.h"
#include "WindowPlacement.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPointer>
#include <QTreeView>

#include <memory>

#include <qgsmapcanvas.h>
#include <qgsrasterlayer.h>
#include <qgsrendererpropertiesdialog.h>
#include <qgsrasterlayerproperties.h>
#include <qgsstyle.h>
#include <qgsvectorlayer.h>

const char *const LayerRenderingDialogName = "formLayerRendering";

namespace {

// The editor for the layer, not yet shown; nullptr for a layer that cannot be drawn (a web map
// whose service did not answer). It closes unaccepted when the layer goes meanwhile.
std::unique_ptr<QDialog> CreateLayerRenderingDialog(QgsMapLayer &layer, QgsMapCanvas *canvas, QWidget *parent)
{
    if (!layer.isValid())
        return nullptr;
    std::unique_ptr<QDialog> dialog;
    if (auto *vector = qobject_cast<QgsVectorLayer *>(&layer)) {
        // The library's dialog applies the user's choice itself when "OK" is pressed.
        auto renderer = std::make_unique<QgsRendererPropertiesDialog>(vector, QgsStyle::defaultStyle(), false, parent);
        renderer->setMapCanvas(canvas);
        // Its "Cancel" is left to the dialog that embeds it elsewhere: here it closes the dialog.
        if (auto *buttons = renderer->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox")))
            QObject::connect(buttons, &QDialogButtonBox::rejected, renderer.get(), &QDialog::reject);
        dialog = std::move(renderer);
    } else if (qobject_cast<QgsRasterLayer *>(&layer)) {
        // A grid or a web map: the library's raster properties, its rendering page among them.
        dialog = std::make_unique<QgsRasterLayerProperties>(&layer, canvas, parent);
    } else {
        return nullptr;
    }
    dialog->setObjectName(QString::fromLatin1(LayerRenderingDialogName));
    dialog->setWindowTitle(QStringLiteral("Opmaak van kaartlaag '%1'").arg(layer.name()));
    // The library's own size and column widths leave the class texts and rules of a legend cut
    // off.
    dialog->resize(dialog->size().expandedTo(QSize(760, 560)));
    for (QTreeView *classes : dialog->findChildren<QTreeView *>())
        if (classes->model())
            for (int column = 0; column < classes->model()->columnCount(); ++column)
                classes->resizeColumnToContents(column);
    TWindowPlacement::CentreOn(dialog.get(), parent ? parent->window() : nullptr);
    // The editors hold the layer itself: they must not outlive it.
    QObject::connect(&layer, &QgsMapLayer::willBeDeleted, dialog.get(), &QDialog::reject);
    return dialog;
}

} // namespace

bool EditLayerRendering(QgsMapLayer &layer, QgsMapCanvas *canvas, QWidget *parent)
{
    std::unique_ptr<QDialog> dialog = CreateLayerRenderingDialog(layer, canvas, parent);
    if (!dialog)
        throw EKorvalenError(QStringLiteral("De opmaak van kaartlaag '%1' kan niet worden bewerkt: %2")
                                 .arg(layer.name(), layer.isValid()
                                                        ? QStringLiteral("voor dit soort kaartlaag is er geen")
                                                        : QStringLiteral("de kaartlaag kan niet worden gelezen")));
    QPointer<QgsMapLayer> alive(&layer);
    return ExecAndDispose(std::move(dialog), [&](QDialog *, int code) {
        if (code != QDialog::Accepted || !alive)
            return false;
        layer.triggerRepaint();
        if (canvas)
            canvas->refresh();
        return true;
    });
}

void CloseLayerRenderingDialogs(QWidget *window)
{
    if (!window)
        return;
    for (QDialog *dialog : window->findChildren<QDialog *>(QString::fromLatin1(LayerRenderingDialogName)))
        dialog->reject();
}

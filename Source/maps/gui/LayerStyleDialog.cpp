#include "LayerStyleDialog.h"

#include "ExecAndDispose.h"
#include "KorvalenError.h"
#include "WindowPlacement.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QTreeView>
#include <QWindow>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include <qgsfillsymbollayer.h>
#include <qgslegendsymbolitem.h>
#include <qgsmapcanvas.h>
#include <qgsrasterlayer.h>
#include <qgsrenderer.h>
#include <qgsrendererpropertiesdialog.h>
#include <qgsrasterlayerproperties.h>
#include <qgsstyle.h>
#include <qgssymbol.h>
#include <qgsvectorlayer.h>

const char *const LayerRenderingDialogName = "formLayerRendering";

namespace {

// The windows round the editor while it runs, watched from the application:
// - the dialogs that the editor opens (the dialog of one rule) get their titles in the library's
//   Dutch: the library sets some of them untranslated, though its translation holds them;
// - they open large enough for their whole content: the library gives them the size they had the
//   time before, or one smaller than their content, which leaves a rule's symbol colour below the
//   fold;
// - the editor stays above the windows it holds. The windows that stay on top of theirs (the
//   information popup, the attribute window) are in the window system's top layer with the
//   editor, where a click on one raises it over the editor's buttons, and a click on the editor
//   does not bring it back where the window system keeps the windows of one owner in their order.
//   They leave that layer while the editor runs, and a click on one hands the keyboard back to
//   the editor (or to its dialog open over it).
class TEditorWindows : public QObject
{
public:
    explicit TEditorWindows(QDialog &editor) : QObject(&editor), FEditor(editor)
    {
        qApp->installEventFilter(this);
    }
    ~TEditorWindows() override { BackOnTop(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only these events of windows matter. Every other event passes untouched: the filter sees
        // the events of the libraries' own objects too, not all of which may be asked anything
        // (the checked build met one, during the raster properties, that is no complete QObject).
        const QEvent::Type type = event->type();
        if ((type != QEvent::Show && type != QEvent::Hide && type != QEvent::WindowActivate) || !watched->isWidgetType()
            || !static_cast<QWidget *>(watched)->isWindow())
            return QObject::eventFilter(watched, event);
        auto *window = static_cast<QWidget *>(watched);
        if (window == &FEditor) {
            if (event->type() == QEvent::Show) {
                for (QWidget *other : QApplication::topLevelWidgets())
                    if (other != &FEditor && !Within(*other) && other->isVisible())
                        Beneath(*other);
            } else if (event->type() == QEvent::Hide) {
                BackOnTop();
            }
        } else if (event->type() == QEvent::Show && Within(*window)) {
            const QByteArray title = window->windowTitle().toUtf8();
            const QString dutch = QCoreApplication::translate("QgsRuleBasedRendererWidget", title.constData());
            if (dutch != window->windowTitle())
                window->setWindowTitle(dutch);
            if (qobject_cast<QDialog *>(window)) {
                ShowWhole(*window);
                // The library puts back the remembered size only after this.
                QTimer::singleShot(0, window, [window] { ShowWhole(*window); });
            }
        } else if (!Within(*window) && FEditor.isVisible() && HoldsTheProgram()) {
            if (event->type() == QEvent::Show)
                Beneath(*window);
            else if (event->type() == QEvent::WindowActivate)
                QTimer::singleShot(0, &FEditor, [this] { BringBack(); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // A window opened from within the editor (QWidget::isAncestorOf stops at windows).
    bool Within(const QWidget &window) const
    {
        for (const QObject *parent = window.parent(); parent; parent = parent->parent())
            if (parent == &FEditor)
                return true;
        return false;
    }

    // The modal window on top is the editor or one of its own.
    bool HoldsTheProgram() const
    {
        QWidget *modal = QApplication::activeModalWidget();
        return modal && (modal == &FEditor || Within(*modal));
    }

    // The editor above the window that was activated, and the editor's own dialog above it, that
    // one active.
    void BringBack()
    {
        if (!FEditor.isVisible() || !HoldsTheProgram())
            return;
        QWidget *modal = QApplication::activeModalWidget();
        FEditor.raise();
        if (modal != &FEditor)
            modal->raise();
        modal->activateWindow();
    }

    // A window that stays on top leaves the top layer for now. Only the window system's side
    // changes: the window is not made anew, and stays where it is.
    void Beneath(QWidget &window)
    {
        // Menus, lists that drop down and tips stay where they are: they go with a click.
        const Qt::WindowType type = window.windowType();
        if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen)
            return;
        QWindow *handle = window.windowHandle();
        if (!handle || !handle->flags().testFlag(Qt::WindowStaysOnTopHint))
            return;
        handle->setFlags(handle->flags() & ~Qt::WindowStaysOnTopHint);
        FBeneath.push_back(handle);
    }

    void BackOnTop()
    {
        for (const QPointer<QWindow> &handle : FBeneath)
            if (handle)
                handle->setFlags(handle->flags() | Qt::WindowStaysOnTopHint);
        FBeneath.clear();
    }

    // What the window needs to show its content whole: what its layout asks, and more where the
    // layout holds the content in a scroll area (the rule's page) and asks only part of its height.
    static void ShowWhole(QWidget &window)
    {
        QSize needed = window.sizeHint();
        for (const QScrollArea *page : window.findChildren<QScrollArea *>(QString(), Qt::FindDirectChildrenOnly))
            if (page->widget() && !page->isHidden())
                needed.rheight() += std::max(
                    0, page->widget()->sizeHint().height() + 2 * page->frameWidth() - page->sizeHint().height());
        window.resize(window.size().expandedTo(needed));
        // Within the screen all the same (a small screen scrolls what does not fit), also where
        // the library puts it back.
        TWindowPlacement::KeepOnScreen(&window);
    }

    QDialog &FEditor;
    std::vector<QPointer<QWindow>> FBeneath; // the windows taken out of the top layer
};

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
    // Above every window of the program: the popups and the attribute window stay on top of
    // theirs, and must not cover the editor's buttons while it holds the program.
    dialog->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    dialog->setWindowTitle(QStringLiteral("Opmaak van kaartlaag '%1'").arg(layer.name()));
    new TEditorWindows(*dialog);
    // The library's own size and column widths leave the class texts and rules of a legend cut
    // off.
    dialog->resize(dialog->size().expandedTo(QSize(760, 560)));
    for (QTreeView *classes : dialog->findChildren<QTreeView *>())
        if (classes->model())
            for (int column = 0; column < classes->model()->columnCount(); ++column)
                classes->resizeColumnToContents(column);
    // On the window it was opened from, wherever it was the time before. The library gives its
    // editors their last size and place when they show, so they are centred once more then.
    QWidget *over = parent ? parent->window() : nullptr;
    TWindowPlacement::CentreOn(dialog.get(), over);
    QTimer::singleShot(0, dialog.get(), [editor = dialog.get(), owner = QPointer<QWidget>(over)] {
        TWindowPlacement::CentreOn(editor, owner);
    });
    // The editors hold the layer itself: they must not outlive it.
    QObject::connect(&layer, &QgsMapLayer::willBeDeleted, dialog.get(), &QDialog::reject);
    return dialog;
}

// Per legend entry of a vector layer's rendering (by its rule key) and per fill of its symbol
// (by index): the fill colour of the fills whose outline is drawn in that colour.
using TOutlinesInFill = std::map<QString, std::map<int, QColor>>;

TOutlinesInFill OutlinesInFillColour(const QgsFeatureRenderer *renderer)
{
    TOutlinesInFill outlines;
    if (!renderer)
        return outlines;
    for (const QgsLegendSymbolItem &item : renderer->legendSymbolItems()) {
        const QgsSymbol *symbol = item.symbol();
        for (int i = 0; symbol && i < symbol->symbolLayerCount(); ++i)
            if (const auto *fill = dynamic_cast<const QgsSimpleFillSymbolLayer *>(symbol->symbolLayer(i)))
                if (fill->strokeColor() == fill->color())
                    outlines[item.ruleKey()][i] = fill->color();
    }
    return outlines;
}

// Outlines drawn in their fill's colour follow a new fill colour chosen in the editor: the
// library's colour button changes the fill alone, which would leave the old colour round it.
void OutlinesFollowFills(QgsFeatureRenderer *renderer, const TOutlinesInFill &before)
{
    if (!renderer)
        return;
    for (const QgsLegendSymbolItem &item : renderer->legendSymbolItems()) {
        const auto entry = before.find(item.ruleKey());
        if (entry == before.end() || !item.symbol())
            continue;
        std::unique_ptr<QgsSymbol> symbol(item.symbol()->clone());
        bool changed = false;
        for (const auto &[index, oldFill] : entry->second) {
            auto *fill = index < symbol->symbolLayerCount()
                             ? dynamic_cast<QgsSimpleFillSymbolLayer *>(symbol->symbolLayer(index))
                             : nullptr;
            if (fill && fill->color() != oldFill && fill->strokeColor() == oldFill) {
                fill->setStrokeColor(fill->color());
                changed = true;
            }
        }
        if (changed)
            renderer->setLegendSymbolItem(item.ruleKey(), symbol.release());
    }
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
    auto *vector = qobject_cast<QgsVectorLayer *>(&layer);
    const TOutlinesInFill outlines = OutlinesInFillColour(vector ? vector->renderer() : nullptr);
    return ExecAndDispose(std::move(dialog), [&](QDialog *, int code) {
        if (code != QDialog::Accepted || !alive)
            return false;
        if (vector)
            OutlinesFollowFills(vector->renderer(), outlines);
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

#pragma once
// Filling the program's own in-memory layers. The memory provider refuses a feature whose value
// does not fit its field (a text longer than the field, a whole number beyond a 32-bit field) and
// stops at the first one it refuses, keeping those before it: a layer filled without a check
// shows part of a map as if it were all of it. So fields are made as wide as what they will
// hold, and every fill is checked.

#include <QString>

#include <qgsfeature.h>

class QgsVectorLayer;

// Fills an empty layer with the features. Throws EKorvalenError, naming the layer and the
// provider's reason, unless every one of them is in the layer afterwards; the layer is then
// emptied again, so it never holds part of its features.
void FillLayerWhole(QgsVectorLayer &layer, QgsFeatureList &features);

// The width of a text field that holds each of the texts, at least minimum.
int TextFieldWidth(const QStringList &texts, int minimum);

// The width of a whole-number field that holds every value from smallest to largest (the minus
// sign included), at least minimum.
int IntegerFieldWidth(qlonglong smallest, qlonglong largest, int minimum);

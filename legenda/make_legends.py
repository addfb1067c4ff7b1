#!/usr/bin/env python3
"""Writes the legend files of Korvalen from the class tables below.

- Six ArcView legends (".avl") of the terrestrial value maps and six of their difference maps:
  ArcView 3 object text (Windows-1252, CR LF), one fill symbol with its colours per class, the
  classes as value ranges [lower, upper), and one class "No Data" that the maps leave out.
- Eight QGIS 3.22 layer styles (".qml") of the aquatic value maps: a rule-based renderer over the
  value layer's field "EIV", one rule per class ("EIV" >= lower AND "EIV" < upper) and a last rule
  "type zonder EIV" for -9999, simple fills only.

The classes are our own and illustrative. The output depends on nothing but this file, so a
second run gives the same bytes. Run it from anywhere:

    python3 legenda/make_legends.py
"""

import os
import uuid
from xml.sax.saxutils import quoteattr

HERE = os.path.dirname(os.path.abspath(__file__))

# Colour ramps (sRGB hex), from light or one end to dark or the other.
RD_YL_BU = ["a50026", "d73027", "f46d43", "fdae61", "fee090", "ffffbf", "e0f3f8", "abd9e9",
            "74add1", "4575b4", "313695"]
YL_OR_BR = ["ffffe5", "fff7bc", "fee391", "fec44f", "fe9929", "ec7014", "cc4c02", "993404",
            "662506"]
YL_GN_BU = ["ffffd9", "edf8b1", "c7e9b4", "7fcdbb", "41b6c4", "1d91c0", "225ea8", "253494",
            "081d58"]
YL_OR_RD = ["ffffcc", "ffeda0", "fed976", "feb24c", "fd8d3c", "fc4e2a", "e31a1c", "bd0026",
            "800026"]
YL_GN = ["ffffe5", "f7fcb9", "d9f0a3", "addd8e", "78c679", "41ab5d", "238443", "006837",
         "004529"]
BU_PU = ["f7fcfd", "e0ecf4", "bfd3e6", "9ebcda", "8c96c6", "8c6bb1", "88419d", "810f7c",
         "4d004b"]
GN_BU = ["f7fcf0", "e0f3db", "ccebc5", "a8ddb5", "7bccc4", "4eb3d3", "2b8cbe", "0868ac",
         "084081"]
# Diverging, nine classes: the middle one is "no difference".
RD_BU_9 = ["b2182b", "d6604d", "f4a582", "fddbc7", "f7f7f7", "d1e5f0", "92c5de", "4393c3",
           "2166ac"]
BR_BG_9 = ["8c510a", "bf812d", "dfc27d", "f6e8c3", "f5f5f5", "c7eae5", "80cdc1", "35978f",
           "01665e"]
PU_OR_9 = ["b35806", "e08214", "fdb863", "fee0b6", "f7f7f7", "d8daeb", "b2abd2", "8073ac",
           "542788"]

NO_DATA_COLOUR = "f0f0f0"
# The middle class of a difference legend: pale yellow, so that "no difference" never looks like
# the light grey of "type zonder EIV".
NO_DIFFERENCE_COLOUR = "ffffbf"
NO_DATA_VALUE = -9999


def spread(ramp, count):
    """count colours spread evenly over the ramp, its ends included, in between its stops mixed
    linearly."""
    assert count >= 2
    colours = []
    for i in range(count):
        t = i * (len(ramp) - 1) / (count - 1)
        low = min(int(t), len(ramp) - 2)
        f = t - low
        a, b = ramp[low], ramp[low + 1]
        colours.append("".join("%02x" % round(int(a[k:k + 2], 16) * (1 - f) + int(b[k:k + 2], 16) * f)
                               for k in (0, 2, 4)))
    return colours


def without_white(ramp):
    """A light-to-dark ramp without its near-white end: the lightest class must not look like
    the background or like the unfilled polygons of "type zonder EIV"."""
    return ramp[1:]


# Terrestrial value legends: file, legend field, class bounds (ascending; the first and last are
# the ends of the factor's scale), names of the classes (or None), colour ramp.
# Units: pH-H2O; trophic level 1 (very poor) .. 9 (very rich); GVG and GLG in cm below the
# surface (negative: water above it); salinity in g Cl/l; seepage 1 (infiltration) .. 9 (strong
# seepage).
VALUE_LEGENDS = [
    ("ph_h2onw.avl", "PH",
     [0, 3.5, 4, 4.5, 5, 5.5, 6, 6.5, 7, 7.5, 8, 14],
     ["zeer zuur", None, "zuur", None, "matig zuur", None, "zwak zuur", None, "neutraal",
      None, "basisch"],
     RD_YL_BU),
    ("trofie_nw.avl", "TROF",
     [0, 2, 3, 4, 5, 6, 7, 8, 10],
     ["zeer voedselarm", "voedselarm", "matig voedselarm", "licht voedselrijk",
      "matig voedselrijk", "voedselrijk", "zeer voedselrijk", "uiterst voedselrijk"],
     without_white(YL_OR_BR)),
    ("gvg_hydro.avl", "GVG",
     [-200, 0, 15, 25, 40, 60, 80, 120, 160, 1000],
     ["water boven maaiveld", "zeer nat", "nat", "vochtig", "matig vochtig", "matig droog",
      "droog", "zeer droog", "extreem droog"],
     list(reversed(BR_BG_9))),
    ("glg_hgveen10cm_45.avl", "GLG",
     [-100, 5, 15, 25, 35, 45, 60, 80, 120, 1000],
     ["zeer nat", "nat", "vochtig", "matig vochtig", "matig droog", "droog", "zeer droog",
      "extreem droog", "verdroogd"],
     list(reversed(BR_BG_9))),
    ("wadden_zout.avl", "ZOUT",
     [0, 0.3, 1, 3, 5, 8, 10, 13, 16, 40],
     ["zoet", "licht brak", "brak", None, "sterk brak", None, "zout", None, "zeer zout"],
     without_white(GN_BU)),
    ("kwel.avl", "KWEL",
     [0, 2, 3, 4, 5, 6, 7, 8, 10],
     ["sterke infiltratie", "infiltratie", "zwakke infiltratie", "intermediair", "zwakke kwel",
      "kwel", "matige kwel", "sterke kwel"],
     PU_OR_9[:4] + PU_OR_9[5:]),
]

# Difference legends (right map minus left map): file, legend field, the positive bounds of a
# scale symmetric around 0 (the last is its end), colour ramp from the lowest to the highest
# class. Nine classes each, the middle one around 0.
DIFFERENCE_LEGENDS = [
    ("ph_verschil.avl", "PH_DIV", [0.2, 0.5, 1, 2, 14], RD_BU_9),
    ("trofie_verschil.avl", "TROF_DIV", [0.5, 1, 2, 3, 10], list(reversed(BR_BG_9))),
    ("gvg_verschil.avl", "GVG_DIV", [5, 10, 25, 50, 1000], list(reversed(BR_BG_9))),
    ("glg_verschil.avl", "GLG_DIV", [5, 10, 25, 50, 1000], list(reversed(BR_BG_9))),
    ("zout_verschil.avl", "ZOUT_DIV", [0.3, 1, 2, 5, 40], list(reversed(RD_BU_9))),
    ("kwel_verschil.avl", "KWEL_DIV", [0.5, 1, 2, 3, 10], PU_OR_9),
]

# Aquatic value styles: base name of the style file, class bounds (µmol/l; pH-veld in pH units),
# colour ramp.
AQUATIC_STYLES = [
    ("Cl_W_indics_R2", [0, 500, 1000, 2000, 3000, 5000, 10000, 20000, 1000000],
     without_white(GN_BU)),
    ("CO2_Indics_R2", [0, 50, 100, 200, 400, 700, 1000, 100000], without_white(YL_GN_BU)),
    ("HCO3_Indics_R2", [0, 100, 250, 500, 1000, 2000, 3000, 5000, 100000],
     without_white(YL_OR_BR)),
    ("S_W_indics_R2", [0, 100, 250, 500, 750, 1000, 1500, 2500, 100000], without_white(BU_PU)),
    ("TP_W_indics_R2", [0, 1, 2, 3, 5, 7.5, 10, 15, 1000], without_white(YL_OR_RD)),
    ("TN_W_Indics_R2", [0, 50, 100, 150, 200, 250, 300, 400, 10000], without_white(YL_GN)),
    ("pH_veld_Indics_R2", [0, 5, 5.5, 6, 6.5, 7, 7.5, 8, 8.5, 14], RD_YL_BU),
    ("TP_P_Indics_R2", [0, 5, 10, 20, 30, 50, 75, 100, 10000], without_white(YL_OR_RD)),
]


def number_text(value):
    """A bound as a legend text shows it: no trailing zeros."""
    text = "%.1f" % value
    return text[:-2] if text.endswith(".0") else text


def range_labels(bounds, joiner):
    """"< b1", "b1 - b2", ..., ">= bn" for the classes between the bounds."""
    count = len(bounds) - 1
    labels = []
    for i in range(count):
        if i == 0:
            labels.append("< " + number_text(bounds[1]))
        elif i == count - 1:
            labels.append(">= " + number_text(bounds[i]))
        else:
            labels.append(number_text(bounds[i]) + joiner + number_text(bounds[i + 1]))
    return labels


def check_bounds(name, bounds):
    assert all(a < b for a, b in zip(bounds, bounds[1:])), name
    # The maps compare with the bounds at one decimal: a finer bound would move a class edge.
    assert all(round(b, 1) == b for b in bounds), name


# --- ArcView legends ---------------------------------------------------------------------------

def channel_lines(hex_colour):
    """The 16-bit channels of an ArcView colour; a channel of 0 is left out, as ArcView does."""
    lines = []
    for key, i in (("Red", 0), ("Green", 2), ("Blue", 4)):
        byte = int(hex_colour[i:i + 2], 16)
        if byte:
            lines.append("\t%s:\t0x%04x" % (key, byte * 257))
    return lines


def float_text(value):
    return "%.14f" % value


def avl_text(field, classes):
    """classes: (label, lower, upper, hex colour) in legend order."""
    number = iter(range(1, 1000000))
    odb, legend, symlist = next(number), next(number), next(number)
    symbols = []
    for _ in classes:
        symbols.append([next(number) for _ in range(4)])  # symbol, fill, outline, background
    field_list, field_name = next(number), next(number)
    class_numbers = [next(number) for _ in classes]

    out = ["/3.2",
           "(ODB.%d" % odb, '\tFirstRootClassName:\t"Legend"', "\tRoots:\t%d" % legend,
           "\tVersion:\t32", ")",
           "(Legend.%d" % legend, "\tSymType:\t0x02", "\tLegType:\t0x01", "\tClassType:\t0x02",
           "\tSymbolList:\t%d" % symlist, "\tFieldNames:\t%d" % field_list]
    out += ["\tClass:\t%d" % n for n in class_numbers]
    out += ["\tPrecision:\t-2", ")"]
    out += ["(SymList.%d" % symlist] + ["\tChild:\t%d" % s[0] for s in symbols] + [")"]
    for (_, _, _, colour), (symbol, fill, outline, background) in zip(classes, symbols):
        out += ["(BShSym.%d" % symbol, "\tColor:\t%d" % fill, "\tOutlineColor:\t%d" % outline,
                "\tBgColor:\t%d" % background, "\tOutlineWidth:\t%s" % float_text(0.1),
                "\tOutline:\t1", ")"]
        out += ["(TClr.%d" % fill] + channel_lines(colour) + [")"]
        out += ["(TClr.%d" % outline, ")"]
        out += ["(TClr.%d" % background] + channel_lines("ffffff") + [")"]
    out += ["(List.%d" % field_list, "\tChild:\t%d" % field_name, ")"]
    out += ["(AVStr.%d" % field_name, '\tS:\t"%s"' % field, ")"]
    for (label, lower, upper, _), n in zip(classes, class_numbers):
        out += ["(LClass.%d" % n, "\tIsText:\t0", "\tPrecision:\t-2",
                '\tLabel:\t"%s"' % label,
                "\tMinNum:\t%s" % float_text(lower), "\tMaxNum:\t%s" % float_text(upper), ")"]
    return "\r\n".join(out) + "\r\n"


def value_legend_classes(bounds, names, ramp):
    labels = range_labels(bounds, " - ")
    if names:
        labels = [l + " (" + n + ")" if n else l for l, n in zip(labels, names)]
    colours = spread(ramp, len(labels))
    return [(labels[i], bounds[i], bounds[i + 1], colours[i]) for i in range(len(labels))]


def difference_legend_classes(positive, ramp):
    bounds = [-b for b in reversed(positive)] + positive
    labels = range_labels(bounds, " tot ")
    middle = len(labels) // 2
    labels[middle] += " (geen verschil)"
    colours = spread(ramp, len(labels))
    colours[middle] = NO_DIFFERENCE_COLOUR
    return [(labels[i], bounds[i], bounds[i + 1], colours[i]) for i in range(len(labels))]


def no_data_class():
    return ("No Data", NO_DATA_VALUE, NO_DATA_VALUE, NO_DATA_COLOUR)


# --- QGIS styles -------------------------------------------------------------------------------

def rule_key(*parts):
    """A fixed rule key, so that a second run writes the same file."""
    return "{%s}" % uuid.uuid5(uuid.NAMESPACE_URL, "korvalen-legenda:" + ":".join(parts))


def rgba(hex_colour, alpha=255):
    return "%d,%d,%d,%d" % (int(hex_colour[0:2], 16), int(hex_colour[2:4], 16),
                            int(hex_colour[4:6], 16), alpha)


EMPTY_PROPERTIES = [
    '<data_defined_properties>',
    '  <Option type="Map">',
    '    <Option value="" type="QString" name="name"/>',
    '    <Option name="properties"/>',
    '    <Option value="collection" type="QString" name="type"/>',
    '  </Option>',
    '</data_defined_properties>',
]


def fill_symbol(name, fill, outline, style):
    props = [("border_width_map_unit_scale", "3x:0,0,0,0,0,0"), ("color", fill),
             ("joinstyle", "bevel"), ("offset", "0,0"),
             ("offset_map_unit_scale", "3x:0,0,0,0,0,0"), ("offset_unit", "MM"),
             ("outline_color", outline), ("outline_style", "solid"), ("outline_width", "0.26"),
             ("outline_width_unit", "MM"), ("style", style)]
    lines = ['<symbol alpha="1" force_rhr="0" type="fill" name="%s" clip_to_extent="1">' % name]
    lines += ["  " + l for l in EMPTY_PROPERTIES]
    lines.append('  <layer enabled="1" class="SimpleFill" locked="0" pass="0">')
    lines.append('    <Option type="Map">')
    lines += ['      <Option value=%s type="QString" name="%s"/>' % (quoteattr(v), k) for k, v in props]
    lines.append('    </Option>')
    lines += ['    <prop v=%s k="%s"/>' % (quoteattr(v), k) for k, v in props]
    lines += ["    " + l for l in EMPTY_PROPERTIES]
    lines.append('  </layer>')
    lines.append('</symbol>')
    return lines


def qml_text(base, bounds, ramp):
    labels = range_labels(bounds, " - ")
    colours = spread(ramp, len(labels))
    rules, symbols = [], []
    for i, label in enumerate(labels):
        query = '"EIV" >= %.1f AND "EIV" < %.1f' % (bounds[i], bounds[i + 1])
        rules.append('<rule key="%s" symbol="%d" label=%s filter=%s/>'
                     % (rule_key(base, str(i)), i, quoteattr(label), quoteattr(query)))
        symbols += fill_symbol(str(i), rgba(colours[i]), "128,128,128,255", "solid")
    n = len(labels)
    rules.append('<rule key="%s" symbol="%d" label="type zonder EIV" filter=%s/>'
                 % (rule_key(base, "no value"), n, quoteattr('"EIV" = %d' % NO_DATA_VALUE)))
    symbols += fill_symbol(str(n), "0,0,0,0", rgba(NO_DATA_COLOUR), "no")

    out = ["<!DOCTYPE qgis PUBLIC 'http://mrcc.com/qgis.dtd' 'SYSTEM'>",
           '<qgis version="3.22.16-Białowieża" styleCategories="Symbology">',
           '  <renderer-v2 symbollevels="0" referencescale="-1" forceraster="0" '
           'type="RuleRenderer" enableorderby="0">',
           '    <rules key="%s">' % rule_key(base, "root")]
    out += ["      " + r for r in rules]
    out += ['    </rules>', '    <symbols>']
    out += ["      " + s for s in symbols]
    out += ['    </symbols>', '  </renderer-v2>', '  <blendMode>0</blendMode>',
            '  <featureBlendMode>0</featureBlendMode>',
            '  <layerGeometryType>2</layerGeometryType>', '</qgis>']
    return "\n".join(out) + "\n"


# --- Writing -----------------------------------------------------------------------------------

def write(name, data):
    path = os.path.join(HERE, name)
    temporary = path + ".tmp"
    with open(temporary, "wb") as f:
        f.write(data)
    os.replace(temporary, path)


def main():
    for name, field, bounds, names, ramp in VALUE_LEGENDS:
        check_bounds(name, bounds)
        assert names is None or len(names) == len(bounds) - 1, name
        classes = value_legend_classes(bounds, names, ramp) + [no_data_class()]
        write(name, avl_text(field, classes).encode("cp1252"))
    for name, field, positive, ramp in DIFFERENCE_LEGENDS:
        check_bounds(name, [-b for b in reversed(positive)] + positive)
        classes = difference_legend_classes(positive, ramp) + [no_data_class()]
        write(name, avl_text(field, classes).encode("cp1252"))
    for base, bounds, ramp in AQUATIC_STYLES:
        check_bounds(base, bounds)
        write(base + ".qml", qml_text(base, bounds, ramp).encode("utf-8"))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes the demo data of Korvalen: the reference tables behind Korvalen.db3, a demo batch
table with a small additional table, and the class bounds workbook Groepen.xlsx.

The output is fully determined by this file (a fixed seed, no clock, no environment), so running
it again gives the same bytes. Run it from anywhere:

    python3 data/demo/make_demo_data.py

Every value here is illustrative: plausible for a Dutch vegetation ecologist, but not taken from
any reference set. The species numbers and vegetation-type codes are our own.
"""

import os
import random
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
REFERENCE = os.path.join(HERE, "reference")
SEED = 20240517

VERSION = "2024.1-demo"

# ---------------------------------------------------------------------------------------------
# Species: scientific name | Dutch name | growth form | pH-H2O | trophic level (1 very poor .. 9
# very rich) | mean spring groundwater level (cm below the surface; negative: water above it) |
# amplitude (g wide, s narrow, empty in between) | salinity optimum in g Cl/l (empty: fresh)
# The species number is 1001 + the position in this list, so new species go at the end.
# ---------------------------------------------------------------------------------------------
SPECIES_TEXT = """
Quercus robur|Zomereik|boom|5.0|5.0|120|g|
Betula pendula|Ruwe berk|boom|4.6|4.0|140|g|
Betula pubescens|Zachte berk|boom|4.3|4.0|40||
Fagus sylvatica|Beuk|boom|5.2|5.0|160||
Fraxinus excelsior|Gewone es|boom|6.8|7.0|70||
Alnus glutinosa|Zwarte els|boom|6.0|7.0|10||
Acer pseudoplatanus|Gewone esdoorn|boom|6.3|7.0|120|g|
Pinus sylvestris|Grove den|boom|4.2|2.5|170|g|
Sorbus aucuparia|Wilde lijsterbes|boom|4.5|4.0|120|g|
Crataegus monogyna|Eenstijlige meidoorn|struik|6.8|6.0|110||
Corylus avellana|Hazelaar|struik|6.3|6.0|100||
Frangula alnus|Sporkehout|struik|4.5|4.0|60||
Sambucus nigra|Gewone vlier|struik|6.8|8.5|90|g|
Salix cinerea|Grauwe wilg|struik|5.5|6.0|15||
Hippophae rhamnoides|Duindoorn|struik|7.6|4.0|180||0.6
Rosa canina|Hondsroos|struik|7.0|5.5|130||
Myrica gale|Wilde gagel|struik|4.6|3.0|15|s|
Rubus fruticosus|Gewone braam|struik|5.5|6.5|90|g|
Rubus caesius|Dauwbraam|struik|7.2|7.5|60|g|
Lonicera periclymenum|Wilde kamperfoelie|struik|4.8|5.0|110||
Hedera helix|Klimop|struik|6.0|6.0|100|g|
Solanum dulcamara|Bitterzoet|struik|6.5|8.0|10|g|
Calluna vulgaris|Struikheide|dwergstruik|4.0|2.0|110||
Erica tetralix|Gewone dophei|dwergstruik|4.0|2.0|15|s|
Empetrum nigrum|Kraaihei|dwergstruik|4.2|2.0|120||
Vaccinium myrtillus|Blauwe bosbes|dwergstruik|3.9|3.0|120||
Vaccinium oxycoccos|Kleine veenbes|dwergstruik|3.8|1.5|0|s|
Andromeda polifolia|Lavendelhei|dwergstruik|3.7|1.5|0|s|
Genista anglica|Stekelbrem|dwergstruik|4.3|2.0|80|s|
Thymus serpyllum|Kleine tijm|dwergstruik|5.8|2.0|190|s|0.4
Agrostis capillaris|Gewoon struisgras|gras|4.8|4.0|100|g|
Agrostis stolonifera|Fioringras|gras|6.5|6.5|30|g|1.5
Ammophila arenaria|Helm|gras|7.5|3.5|200||0.8
Anthoxanthum odoratum|Gewoon reukgras|gras|5.0|4.0|60||
Arrhenatherum elatius|Glanshaver|gras|7.0|6.5|140||
Calamagrostis epigejos|Duinriet|gras|6.5|5.5|120|g|0.5
Corynephorus canescens|Buntgras|gras|4.5|1.5|190|s|0.4
Cynosurus cristatus|Kamgras|gras|6.0|5.0|60||
Dactylis glomerata|Kropaar|gras|6.5|7.0|100|g|
Danthonia decumbens|Tandjesgras|gras|4.5|2.5|70|s|
Deschampsia flexuosa|Bochtige smele|gras|3.9|3.0|130||
Elytrigia repens|Kweek|gras|6.8|7.5|90|g|1.0
Elytrigia atherica|Strandkweek|gras|7.5|6.0|100||6.0
Festuca ovina|Schapengras|gras|4.5|2.5|110||
Festuca rubra|Rood zwenkgras|gras|6.0|4.5|80|g|1.5
Glyceria maxima|Liesgras|gras|7.0|8.0|-5||
Holcus lanatus|Gestreepte witbol|gras|5.5|5.5|50|g|
Lolium perenne|Engels raaigras|gras|6.5|8.0|60|g|
Molinia caerulea|Pijpenstrootje|gras|4.5|3.0|30|g|
Nardus stricta|Borstelgras|gras|4.2|2.0|60|s|
Phragmites australis|Riet|gras|6.5|6.5|-5|g|3.0
Poa annua|Straatgras|gras|6.3|8.0|70|g|
Poa trivialis|Ruw beemdgras|gras|6.5|7.5|40|g|
Puccinellia maritima|Gewoon kweldergras|gras|7.6|6.0|10|s|14.0
Spartina anglica|Engels slijkgras|gras|7.6|6.0|-15|s|15.0
Carex acutiformis|Moeraszegge|grasachtige|6.8|7.0|5||
Carex arenaria|Zandzegge|grasachtige|5.5|3.0|150||0.6
Carex nigra|Zwarte zegge|grasachtige|5.0|3.5|10||
Carex panicea|Blauwe zegge|grasachtige|5.5|3.0|20||
Carex pilulifera|Pilzegge|grasachtige|4.2|3.0|110||
Carex riparia|Oeverzegge|grasachtige|7.0|8.0|0||
Eriophorum angustifolium|Veenpluis|grasachtige|4.2|2.0|5||
Eriophorum vaginatum|Eenarig wollegras|grasachtige|3.7|1.5|5|s|
Juncus acutiflorus|Veldrus|grasachtige|5.2|4.0|15||
Juncus bulbosus|Knolrus|grasachtige|4.5|2.5|-5|s|
Juncus effusus|Pitrus|grasachtige|5.0|6.0|15|g|
Juncus gerardii|Zilte rus|grasachtige|7.4|5.5|30||8.0
Juncus squarrosus|Trekrus|grasachtige|4.2|2.0|40|s|
Rhynchospora alba|Witte snavelbies|grasachtige|4.0|1.5|5|s|
Schoenoplectus lacustris|Mattenbies|grasachtige|7.0|7.0|-20||2.0
Trichophorum cespitosum|Veenbies|grasachtige|4.0|1.5|10|s|
Pteridium aquilinum|Adelaarsvaren|varen|4.5|4.0|130|g|
Dryopteris carthusiana|Smalle stekelvaren|varen|4.8|5.0|50||
Thelypteris palustris|Moerasvaren|varen|6.0|5.0|0||
Equisetum fluviatile|Holpijp|varen|6.5|5.5|-15||
Nymphaea alba|Witte waterlelie|waterplant|6.5|6.0|-20||
Nuphar lutea|Gele plomp|waterplant|7.0|7.0|-20||
Potamogeton natans|Drijvend fonteinkruid|waterplant|6.2|5.5|-20||
Stuckenia pectinata|Schedefonteinkruid|waterplant|7.8|8.5|-20||3.5
Lemna minor|Klein kroos|waterplant|7.0|8.5|-20|g|
Lemna trisulca|Puntkroos|waterplant|7.2|6.5|-20||
Hydrocharis morsus-ranae|Kikkerbeet|waterplant|7.0|6.0|-20||
Stratiotes aloides|Krabbenscheer|waterplant|7.0|5.5|-20|s|
Ceratophyllum demersum|Grof hoornblad|waterplant|7.5|8.5|-20||
Elodea nuttallii|Smalle waterpest|waterplant|7.5|8.0|-20||
Myriophyllum spicatum|Aarvederkruid|waterplant|7.8|7.0|-20||2.0
Utricularia vulgaris|Groot blaasjeskruid|waterplant|6.5|5.0|-20|s|
Hottonia palustris|Waterviolier|waterplant|6.5|5.0|-15|s|
Persicaria amphibia|Veenwortel|waterplant|6.8|7.0|-15||
Achillea millefolium|Gewoon duizendblad|kruid|6.3|5.0|120|g|
Aegopodium podagraria|Zevenblad|kruid|6.8|8.0|70||
Alisma plantago-aquatica|Grote waterweegbree|kruid|6.8|7.5|-10||
Anemone nemorosa|Bosanemoon|kruid|5.5|5.0|80||
Anthriscus sylvestris|Fluitenkruid|kruid|6.8|8.0|90|g|
Armeria maritima|Engels gras|kruid|7.0|3.5|60||5.0
Artemisia maritima|Zeealsem|kruid|7.6|5.0|50|s|9.0
Aster tripolium|Zeeaster|kruid|7.5|6.5|15||11.0
Atriplex portulacoides|Gewone zoutmelde|kruid|7.6|6.5|30|s|12.0
Bellis perennis|Madeliefje|kruid|6.5|6.0|70|g|
Caltha palustris|Dotterbloem|kruid|6.3|6.0|5||
Calystegia sepium|Haagwinde|kruid|6.8|8.5|30|g|
Cardamine pratensis|Pinksterbloem|kruid|6.0|5.5|20||
Centaurea jacea|Knoopkruid|kruid|6.8|4.5|90||
Cirsium arvense|Akkerdistel|kruid|6.8|7.5|90|g|
Cirsium dissectum|Spaanse ruiter|kruid|5.5|2.5|15|s|
Drosera rotundifolia|Ronde zonnedauw|kruid|3.9|1.5|5|s|
Epilobium hirsutum|Harig wilgenroosje|kruid|7.2|8.0|20||
Filipendula ulmaria|Moerasspirea|kruid|6.5|6.5|20||
Ficaria verna|Speenkruid|kruid|6.8|7.0|60||
Galium aparine|Kleefkruid|kruid|6.8|8.5|80|g|
Galium palustre|Moeraswalstro|kruid|6.0|5.0|5||
Galium saxatile|Liggend walstro|kruid|4.3|3.0|90||
Galium verum|Geel walstro|kruid|7.3|3.5|150||0.5
Gentiana pneumonanthe|Klokjesgentiaan|kruid|4.8|2.0|20|s|
Glaux maritima|Melkkruid|kruid|7.5|5.5|25||9.0
Glechoma hederacea|Hondsdraf|kruid|6.8|7.0|70|g|
Heracleum sphondylium|Gewone berenklauw|kruid|7.0|7.5|80||
Hydrocotyle vulgaris|Waternavel|kruid|5.5|4.0|5||
Iris pseudacorus|Gele lis|kruid|6.5|7.0|0||
Jacobaea vulgaris|Jakobskruiskruid|kruid|6.8|5.0|130||0.5
Leucanthemum vulgare|Gewone margriet|kruid|7.0|4.0|120||
Limonium vulgare|Lamsoor|kruid|7.6|6.0|20|s|13.0
Lotus corniculatus|Gewone rolklaver|kruid|6.5|3.5|120||0.5
Lotus pedunculatus|Moerasrolklaver|kruid|5.5|5.0|20||
Lychnis flos-cuculi|Echte koekoeksbloem|kruid|6.0|5.0|15||
Lycopus europaeus|Wolfspoot|kruid|6.8|7.0|0||
Lysimachia vulgaris|Grote wederik|kruid|6.0|6.0|10||
Lythrum salicaria|Grote kattenstaart|kruid|6.5|6.5|5||
Maianthemum bifolium|Dalkruid|kruid|4.3|3.5|100||
Mentha aquatica|Watermunt|kruid|6.8|6.5|0||
Menyanthes trifoliata|Waterdrieblad|kruid|5.5|3.0|-5|s|
Narthecium ossifragum|Beenbreek|kruid|4.0|1.5|5|s|
Ononis repens|Kattendoorn|kruid|7.5|3.0|160||0.6
Oxalis acetosella|Witte klaverzuring|kruid|4.5|5.5|70||
Pilosella officinarum|Muizenoor|kruid|5.5|2.5|150||0.4
Plantago lanceolata|Smalle weegbree|kruid|6.5|5.0|90|g|
Plantago major|Grote weegbree|kruid|6.5|7.0|60|g|
Plantago maritima|Zeeweegbree|kruid|7.5|5.0|30||8.0
Potentilla erecta|Tormentil|kruid|4.5|2.5|40||
Ranunculus acris|Scherpe boterbloem|kruid|6.0|5.5|50|g|
Ranunculus repens|Kruipende boterbloem|kruid|6.5|7.0|30|g|
Rumex acetosa|Veldzuring|kruid|5.8|6.0|60|g|
Rumex acetosella|Schapenzuring|kruid|4.5|3.0|130||
Rumex obtusifolius|Ridderzuring|kruid|6.8|8.5|60|g|
Salicornia europaea|Kortarige zeekraal|kruid|7.8|6.0|-5|s|15.0
Sedum acre|Muurpeper|kruid|7.2|2.0|180||0.5
Sparganium erectum|Grote egelskop|kruid|7.0|7.5|-10||
Spergularia media|Gerande schijnspurrie|kruid|7.5|6.0|20|s|10.0
Suaeda maritima|Schorrenkruid|kruid|7.7|6.5|5|s|13.0
Succisa pratensis|Blauwe knoop|kruid|5.5|2.5|30|s|
Taraxacum officinale|Gewone paardenbloem|kruid|6.5|7.0|60|g|
Trifolium pratense|Rode klaver|kruid|6.5|5.5|80|g|
Trifolium repens|Witte klaver|kruid|6.5|6.5|60|g|
Triglochin maritima|Schorrenzoutgras|kruid|7.5|5.5|15|s|10.0
Typha latifolia|Grote lisdodde|kruid|6.8|8.0|-15||
Urtica dioica|Grote brandnetel|kruid|6.8|8.5|70|g|
Valeriana dioica|Kleine valeriaan|kruid|6.0|3.5|10|s|
"""

# Older names still met in tables, with the valid name they stand for.
SYNONYMS = [
    ("Phragmites communis", "Phragmites australis"),
    ("Elymus repens", "Elytrigia repens"),
    ("Elymus athericus", "Elytrigia atherica"),
    ("Senecio jacobaea", "Jacobaea vulgaris"),
    ("Silene flos-cuculi", "Lychnis flos-cuculi"),
    ("Ranunculus ficaria", "Ficaria verna"),
    ("Avenella flexuosa", "Deschampsia flexuosa"),
    ("Potamogeton pectinatus", "Stuckenia pectinata"),
    ("Hieracium pilosella", "Pilosella officinarum"),
    ("Halimione portulacoides", "Atriplex portulacoides"),
    ("Polygonum amphibium", "Persicaria amphibia"),
    ("Scirpus lacustris", "Schoenoplectus lacustris"),
    ("Scirpus cespitosus", "Trichophorum cespitosum"),
    ("Lysimachia maritima", "Glaux maritima"),
]

# Species that a survey would mark as a sign of disturbance (kept for the data set only).
DISTURBANCE = ["Urtica dioica", "Cirsium arvense", "Elytrigia repens", "Rumex obtusifolius",
               "Galium aparine", "Calamagrostis epigejos", "Sambucus nigra", "Juncus effusus",
               "Lemna minor", "Spartina anglica"]

# ---------------------------------------------------------------------------------------------
# Vegetation types. Local types (the codes in the batch table's second header line) with the
# national type each belongs to. The national codes are our own numbering.
# ---------------------------------------------------------------------------------------------
LOCAL_TYPES = [
    # local code, local name, national code, national scientific name, national Dutch name,
    # number of plots in the demo batch table
    ("A1", "Droge heide", "KV01", "Genisto anglicae-Callunetum", "Droge struikheide", 30),
    ("A2", "Natte heide", "KV02", "Ericetum tetralicis", "Natte dopheide", 25),
    ("B1", "Blauwgrasland", "KV03", "Cirsio dissecti-Molinietum", "Blauwgrasland", 20),
    ("B2", "Glanshaverhooiland", "KV04", "Arrhenatheretum elatioris", "Glanshaverhooiland", 30),
    ("C1", "Kamgrasweide", "KV05", "Lolio-Cynosuretum", "Kamgrasweide", 35),
    ("C2", "Brandnetelruigte", "KV06", "Urtico-Aegopodietum", "Ruigte van brandnetel en zevenblad",
     25),
    ("D1", "Rietland", "KV07", "Typho-Phragmitetum", "Rietland", 25),
    ("D2", "Open water", "KV08", "Myriophyllo-Nupharetum", "Water met gele plomp en waterlelie",
     20),
    ("E1", "Kwelder", "KV09", "Puccinellietum maritimae", "Kweldergrasland", 20),
    ("E2", "Helmduin", "KV10", "Elymo-Ammophiletum", "Helmduin", 20),
    ("F1", "Eiken-berkenbos", "KV11", "Betulo-Quercetum roboris", "Berken-eikenbos", 30),
    ("F2", "Elzenbroek", "KV12", "Carici elongatae-Alnetum", "Elzenbroekbos", 20),
]
# Only in the additional table.
EXTRA_TYPE = ("G1", "Duinstruweel", "KV13", "Hippophao-Sambucetum", "Duindoornstruweel", 20)

# Per type: species, constancy (chance of being in a plot), cover kind (d dominant, c common,
# s sparse).
COMMUNITIES = {
    "A1": """Calluna vulgaris .95 d; Deschampsia flexuosa .7 c; Molinia caerulea .4 c;
             Festuca ovina .5 s; Carex pilulifera .5 s; Genista anglica .3 s; Empetrum nigrum .3 c;
             Vaccinium myrtillus .3 s; Danthonia decumbens .25 s; Potentilla erecta .4 s;
             Galium saxatile .35 s; Rumex acetosella .3 s; Agrostis capillaris .3 s;
             Pilosella officinarum .2 s; Nardus stricta .15 s; Juncus squarrosus .15 s;
             Betula pendula .3 s; Pinus sylvestris .35 s; Quercus robur .15 s;
             Pteridium aquilinum .1 c""",
    "A2": """Erica tetralix .95 d; Molinia caerulea .85 c; Calluna vulgaris .5 c;
             Trichophorum cespitosum .4 c; Narthecium ossifragum .3 c; Drosera rotundifolia .45 s;
             Eriophorum angustifolium .4 s; Rhynchospora alba .35 s; Juncus squarrosus .3 s;
             Gentiana pneumonanthe .2 s; Potentilla erecta .4 s; Carex panicea .3 s;
             Vaccinium oxycoccos .3 s; Eriophorum vaginatum .25 c; Andromeda polifolia .15 s;
             Myrica gale .15 c; Betula pubescens .2 s; Juncus bulbosus .15 s""",
    "B1": """Molinia caerulea .8 c; Cirsium dissectum .8 c; Succisa pratensis .7 s;
             Carex panicea .75 c; Carex nigra .6 c; Juncus acutiflorus .6 c;
             Lotus pedunculatus .5 s; Valeriana dioica .4 s; Lychnis flos-cuculi .5 s;
             Anthoxanthum odoratum .7 s; Holcus lanatus .6 s; Ranunculus acris .5 s;
             Cardamine pratensis .5 s; Filipendula ulmaria .3 c; Potentilla erecta .5 s;
             Caltha palustris .25 s; Hydrocotyle vulgaris .4 s; Gentiana pneumonanthe .1 s""",
    "B2": """Arrhenatherum elatius .95 d; Dactylis glomerata .7 c; Heracleum sphondylium .5 s;
             Anthriscus sylvestris .4 c; Achillea millefolium .6 s; Leucanthemum vulgare .4 s;
             Centaurea jacea .45 s; Plantago lanceolata .6 s; Festuca rubra .6 c;
             Lotus corniculatus .3 s; Trifolium pratense .5 s; Rumex acetosa .6 s;
             Holcus lanatus .5 c""",
    "C1": """Lolium perenne .95 d; Trifolium repens .8 c; Cynosurus cristatus .6 c;
             Poa trivialis .7 c; Taraxacum officinale .8 s; Bellis perennis .5 s;
             Ranunculus repens .6 s; Plantago major .4 s; Agrostis stolonifera .5 c;
             Rumex obtusifolius .3 s; Elytrigia repens .3 c; Holcus lanatus .5 s; Poa annua .4 s;
             Ranunculus acris .4 s; Juncus effusus .2 c""",
    "C2": """Urtica dioica .95 d; Galium aparine .8 c; Cirsium arvense .5 c;
             Glechoma hederacea .6 c; Aegopodium podagraria .4 d; Anthriscus sylvestris .5 c;
             Rubus caesius .4 c; Sambucus nigra .3 c; Calystegia sepium .5 s;
             Epilobium hirsutum .3 c; Elytrigia repens .4 c; Dactylis glomerata .4 s;
             Poa trivialis .5 s; Heracleum sphondylium .3 s; Rubus fruticosus .3 c;
             Acer pseudoplatanus .15 s; Ficaria verna .2 c""",
    "D1": """Phragmites australis .95 d; Typha latifolia .3 c; Glyceria maxima .35 c;
             Iris pseudacorus .4 s; Lythrum salicaria .5 s; Lysimachia vulgaris .5 s;
             Mentha aquatica .5 s; Lycopus europaeus .55 s; Carex acutiformis .35 c;
             Carex riparia .25 c; Sparganium erectum .2 s; Solanum dulcamara .4 s;
             Equisetum fluviatile .25 s; Caltha palustris .2 s; Galium palustre .45 s;
             Calystegia sepium .35 s; Thelypteris palustris .3 c; Epilobium hirsutum .25 s;
             Salix cinerea .15 s; Schoenoplectus lacustris .15 c""",
    "D2": """Nuphar lutea .5 d; Nymphaea alba .4 d; Potamogeton natans .35 c; Lemna minor .7 c;
             Lemna trisulca .4 s; Hydrocharis morsus-ranae .45 c; Stratiotes aloides .3 d;
             Ceratophyllum demersum .4 c; Elodea nuttallii .35 c; Myriophyllum spicatum .25 s;
             Stuckenia pectinata .25 s; Utricularia vulgaris .2 s; Hottonia palustris .15 s;
             Persicaria amphibia .3 s; Alisma plantago-aquatica .2 s;
             Menyanthes trifoliata .1 s""",
    "E1": """Puccinellia maritima .85 d; Aster tripolium .7 c; Salicornia europaea .5 c;
             Suaeda maritima .45 s; Limonium vulgare .5 c; Atriplex portulacoides .5 c;
             Plantago maritima .45 s; Triglochin maritima .4 s; Spergularia media .4 s;
             Juncus gerardii .35 c; Glaux maritima .35 s; Festuca rubra .4 c;
             Elytrigia atherica .35 c; Armeria maritima .3 s; Artemisia maritima .25 s;
             Agrostis stolonifera .3 s; Spartina anglica .2 c""",
    "E2": """Ammophila arenaria .95 d; Festuca rubra .6 c; Carex arenaria .6 c;
             Calamagrostis epigejos .4 c; Jacobaea vulgaris .4 s; Galium verum .4 s;
             Lotus corniculatus .35 s; Sedum acre .4 s; Thymus serpyllum .25 s;
             Corynephorus canescens .3 c; Pilosella officinarum .3 s; Elytrigia atherica .15 s;
             Rumex acetosella .2 s; Achillea millefolium .2 s""",
    "F1": """Quercus robur .9 d; Betula pendula .6 c; Fagus sylvatica .3 d; Sorbus aucuparia .5 s;
             Frangula alnus .4 s; Lonicera periclymenum .45 c; Deschampsia flexuosa .6 c;
             Vaccinium myrtillus .5 c; Pteridium aquilinum .4 d; Dryopteris carthusiana .45 s;
             Maianthemum bifolium .35 s; Oxalis acetosella .3 s; Rubus fruticosus .5 c;
             Hedera helix .3 c; Anemone nemorosa .3 c; Pinus sylvestris .2 c;
             Corylus avellana .2 c; Crataegus monogyna .15 s""",
    "F2": """Alnus glutinosa .95 d; Salix cinerea .4 c; Betula pubescens .35 c;
             Carex acutiformis .6 d; Thelypteris palustris .45 c; Iris pseudacorus .45 s;
             Lycopus europaeus .5 s; Solanum dulcamara .6 s; Urtica dioica .5 c;
             Dryopteris carthusiana .5 s; Lysimachia vulgaris .45 s; Galium palustre .4 s;
             Caltha palustris .3 s; Filipendula ulmaria .3 s; Frangula alnus .2 s;
             Fraxinus excelsior .15 c; Rubus fruticosus .2 s; Sorbus aucuparia .15 s""",
    "G1": """Hippophae rhamnoides .95 d; Sambucus nigra .5 c; Rosa canina .5 c;
             Crataegus monogyna .4 c; Calamagrostis epigejos .6 c; Rubus caesius .5 c;
             Urtica dioica .3 s; Galium aparine .4 s; Festuca rubra .4 s; Carex arenaria .4 s;
             Ononis repens .3 s; Solanum dulcamara .2 s; Betula pendula .2 s""",
}

COVERS = {"d": [20, 30, 40, 50, 60, 75, 90], "c": [3, 5, 8, 10, 15, 20, 30], "s": [1, 1, 2, 3, 5]}
MIN_SPECIES, MAX_SPECIES = 5, 15

# Cover codes of the mapping packages (a Braun-Blanquet scale) with the cover in per cent.
COVER_CODES = [("r", 1), ("+", 1), ("1", 2), ("2m", 3), ("2a", 8), ("2b", 18), ("3", 38),
               ("4", 63), ("5", 88)]

# ---------------------------------------------------------------------------------------------
# Indicator tables.
# ---------------------------------------------------------------------------------------------
# pH table per landscape (index 0..6) with the shift of a species' pH in that landscape.
PH_TABLES = [
    ("pH_H2O_Zuidlimburg", 0.3),
    ("pH_H2O_Hogere_zandgronden", -0.3),
    ("pH_H2O_Kalkarme_duinen", -0.1),
    ("pH_H2O_kalkh_klei_Uiterw_en_Flevo", 0.3),
    ("pH_H2O_Kalkrijke_duinen", 0.4),
    ("pH_H2O_Laagveen_en_veenweide", 0.0),
    ("pH_H2O_ontkalkte_delen_Rivier_en_zeeklei", 0.1),
]
# Landscapes without salt marshes: their pH tables leave the salt-marsh species out.
INLAND = {"pH_H2O_Zuidlimburg", "pH_H2O_Hogere_zandgronden"}

# Value ranges; the class bounds of Groepen.xlsx must enclose them (see GROUPS).
PH_RANGE = (3.4, 7.9)
TROFIE_RANGE = (1.0, 9.0)
GVG_RANGE = (-20, 200)
GLG_RANGE = (-5, 145)
ZOUT_RANGE = (0.1, 15.0)
KWEL_RANGE = (1.0, 9.0)

# Brackish-tolerant water plants and helophytes: chloride optimum in umol/l.
AQUATIC_CHLORIDE = {"Stuckenia pectinata": 15000, "Schoenoplectus lacustris": 12000,
                    "Phragmites australis": 11000, "Myriophyllum spicatum": 9000,
                    "Ceratophyllum demersum": 5000}
# Soft-water species: they need CO2 in the water.
SOFT_WATER = {"Juncus bulbosus", "Utricularia vulgaris", "Menyanthes trifoliata",
              "Potamogeton natans", "Hydrocotyle vulgaris", "Eriophorum angustifolium"}

# Class bounds per species-statistics tab of a batch run: eleven ascending numbers each. Whole
# numbers, because the class headers show the bounds without decimals.
GROUPS = [
    ("pH - H2O", [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10]),
    ("Trofie - landelijk", [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10]),
    ("GVG - landelijk", [-25, 0, 25, 50, 75, 100, 125, 150, 175, 200, 250]),
    ("GLG - hoogveen", [-10, 0, 10, 20, 30, 40, 50, 60, 80, 100, 150]),
    ("Saliniteit - Wadden", [0, 1, 2, 3, 4, 5, 6, 8, 10, 13, 16]),
    ("Kwel - Hogere zandgronden", [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10]),
]

INDICATOR_COLUMNS = ["nummer", "wet_naam", "ned_naam", "vast", "gewicht", "IN"]
# "vast" of a fixed row, as the management import stores the workbooks' 1; 0 is not fixed.
FIXED = -1


class Species:
    def __init__(self, number, line):
        parts = line.split("|")
        assert len(parts) == 8, line
        self.number = number
        self.name, self.dutch, self.form = parts[0], parts[1], parts[2]
        self.ph, self.trofie, self.gvg = float(parts[3]), float(parts[4]), int(parts[5])
        self.amplitude = parts[6]
        self.salt = float(parts[7]) if parts[7] else None

    @property
    def base_weight(self):
        return {"g": 2, "s": 8}.get(self.amplitude, 5)


def clamp(value, bounds):
    return max(bounds[0], min(bounds[1], value))


def fmt1(value):
    return "%.1f" % value


def read_species():
    lines = [l.strip() for l in SPECIES_TEXT.strip().splitlines() if l.strip()]
    species = [Species(1001 + i, line) for i, line in enumerate(lines)]
    names = [s.name for s in species]
    assert len(set(names)) == len(names), "a species is listed twice"
    return species


def read_communities(by_name):
    result = {}
    for code, text in COMMUNITIES.items():
        entries = []
        for item in text.replace("\n", " ").split(";"):
            words = item.split()
            name, constancy, kind = " ".join(words[:-2]), float(words[-2]), words[-1]
            assert name in by_name, "unknown species in %s: %s" % (code, name)
            assert kind in COVERS
            entries.append((by_name[name], constancy, kind))
        result[code] = entries
    return result


class Weights:
    """Weights and fixed flags of the indicator rows.

    A species first gets a grade from 1 (says little about the factor) to 9 (a sharp indicator),
    from its amplitude with a random step; the grade decides whether the row is fixed. The weight
    is the grade on the scale of the default weight that the program gives a species without a
    row (33 terrestrial, 13 aquatic), so that an ordinary species weighs about as much as an
    unknown one and a table full of unknown species cannot outweigh the known ones. The jitter
    that keeps the weights from being multiples of the scale comes from a generator of its own,
    so the values, flags and plots drawn from the main one stay as they were.
    """

    TERRESTRIAL = 7.0  # grades 1..9 give weights of about 4..66, grade 5 about 35
    AQUATIC = 2.6      # grades 1..9 give weights of about 2..25, grade 5 about 13

    def __init__(self, rng, jitter):
        self.rng = rng
        self.jitter = jitter

    def draw(self, base, scale):
        grade = int(clamp(base + self.rng.randint(-1, 1), (1, 9)))
        fixed = FIXED if self.rng.random() < 0.3 + 0.04 * grade else 0
        weight = int(round(grade * scale + self.jitter.uniform(-scale / 2, scale / 2)))
        return fixed, max(1, weight)


def indicator_row(sp, fixed, weight, value):
    return [str(sp.number), sp.name, sp.dutch, str(fixed), str(weight), value]


def terrestrial_tables(rng, weights, species):
    tables = {}
    scale = Weights.TERRESTRIAL

    rows = []
    for sp in species:
        fixed, weight = weights.draw(sp.base_weight, scale)
        rows.append(indicator_row(sp, fixed, weight,
                                  fmt1(clamp(sp.trofie + rng.uniform(-0.3, 0.3), TROFIE_RANGE))))
    tables["Trofie_Heel_Nederland"] = rows

    rows = []
    for sp in species:
        fixed, weight = weights.draw(sp.base_weight, scale)
        value = int(clamp(round(sp.gvg + rng.uniform(-5, 5)), GVG_RANGE))
        rows.append(indicator_row(sp, fixed, weight, str(value)))
    tables["GVG_Heel_Nederland"] = rows

    # The raised-bog table knows the species of acid or wet ground that meet there.
    rows = []
    for sp in species:
        if sp.form == "waterplant" or sp.gvg > 180:
            continue
        if not (sp.ph <= 5.0 or (sp.gvg <= 60 and sp.ph <= 6.0)):
            continue
        fixed, weight = weights.draw(sp.base_weight + (1 if sp.ph <= 4.3 else 0), scale)
        # The lowest level lies deeper, and the more so on dry ground.
        value = int(clamp(round(30 + 0.65 * sp.gvg + rng.uniform(-8, 8)), GLG_RANGE))
        rows.append(indicator_row(sp, fixed, weight, str(value)))
    tables["GLG_Hoogveen"] = rows

    # Salinity: fresh-ground species say little (low weight), salt-marsh species a lot.
    rows = []
    for sp in species:
        if sp.salt is None:
            value = 0.1 + rng.uniform(0, 0.3)
            base = 1
        else:
            value = sp.salt * rng.uniform(0.9, 1.1)
            base = 7 if sp.salt >= 5 else 3
        fixed, weight = weights.draw(base, scale)
        rows.append(indicator_row(sp, fixed, weight, fmt1(clamp(value, ZOUT_RANGE))))
    tables["Zout_Wadden"] = rows

    # Seepage of the higher sandy soils: wet, base-rich ground points to seepage, dry acid
    # ground to infiltration. Salt-marsh species do not occur there.
    rows = []
    for sp in species:
        if sp.salt is not None and sp.salt >= 5:
            continue
        base_rich = clamp((sp.ph - 4.0) / 3.5, (0.0, 1.0))
        wetness = clamp((120 - sp.gvg) / 120.0, (0.15, 1.0))
        value = clamp(1 + 7 * base_rich * wetness + rng.uniform(-0.3, 0.3), KWEL_RANGE)
        fixed, weight = weights.draw(sp.base_weight + (1 if wetness > 0.8 else -1), scale)
        rows.append(indicator_row(sp, fixed, weight, fmt1(value)))
    tables["Kwel_hogere_zandgronden"] = rows

    for table, shift in PH_TABLES:
        rows = []
        for sp in species:
            if table in INLAND and sp.salt is not None and sp.salt >= 5:
                continue
            fixed, weight = weights.draw(sp.base_weight, scale)
            value = clamp(sp.ph + shift + rng.uniform(-0.15, 0.15), PH_RANGE)
            rows.append(indicator_row(sp, fixed, weight, fmt1(value)))
        tables[table] = rows
    return tables


def aquatic_tables(rng, weights, species):
    """The eight aquatic tables, for water plants and the plants of banks and marshes."""
    names = ["Aqua_Cl_W_indics_R2", "Aqua_CO2_Indics_R2", "Aqua_HCO3_Indics_R2",
             "Aqua_S_W_indics_R2", "Aqua_TP_W_indics_R2", "Aqua_TN_W_Indics_R2",
             "Aqua_pH_veld_Indics_R2", "Aqua_TP_P_Indics_R2"]
    tables = {n: [] for n in names}
    for sp in species:
        woody = sp.form in ("boom", "struik", "dwergstruik")
        wet = sp.form == "waterplant" or (sp.gvg <= 0 and not woody) or sp.name in SOFT_WATER
        if not wet or (sp.salt is not None and sp.salt >= 5):
            continue
        ph = clamp(sp.ph + 0.3 + rng.uniform(-0.2, 0.2), (5.0, 8.5))
        richness = (sp.trofie - 1) / 8.0  # 0 .. 1
        soft = sp.name in SOFT_WATER
        chloride = AQUATIC_CHLORIDE.get(sp.name, 700 + 2200 * richness) * rng.uniform(0.85, 1.15)
        co2 = (900 if soft else 60 + 250 * (8.5 - ph) / 3.5) * rng.uniform(0.8, 1.2)
        hco3 = (150 if soft else 300 + 4200 * (ph - 5.0) / 3.5) * rng.uniform(0.85, 1.15)
        so4 = (150 + 1400 * richness) * rng.uniform(0.7, 1.3)
        tp_w = (0.4 + 12 * richness ** 1.5) * rng.uniform(0.8, 1.2)
        tn_w = (35 + 320 * richness) * rng.uniform(0.85, 1.15)
        tp_p = (2 + 70 * richness ** 1.5) * rng.uniform(0.8, 1.2)
        values = [str(int(round(chloride, -1))), str(int(round(co2))), str(int(round(hco3, -1))),
                  str(int(round(so4, -1))), fmt1(tp_w), str(int(round(tn_w))), fmt1(ph),
                  fmt1(tp_p)]
        for table, value in zip(names, values):
            fixed, weight = weights.draw(sp.base_weight, Weights.AQUATIC)
            tables[table].append(indicator_row(sp, fixed, weight, value))
    return tables


def species_code(sp, taken):
    genus, epithet = sp.name.split()[:2]
    code = (genus[:3] + epithet[:3]).upper()
    candidate, n = code, 2
    while candidate in taken:
        candidate, n = "%s%d" % (code, n), n + 1
    taken.add(candidate)
    return candidate


def write_tsv(name, header, rows):
    with open(os.path.join(REFERENCE, name + ".tsv"), "w", encoding="utf-8", newline="\n") as f:
        f.write("\t".join(header) + "\n")
        for row in rows:
            assert len(row) == len(header), (name, row)
            for cell in row:
                assert "\t" not in cell and "\n" not in cell and '"' not in cell, (name, row)
            f.write("\t".join(row) + "\n")


def write_reference(rng, species, by_name):
    weights = Weights(rng, random.Random(SEED + 1))
    os.makedirs(REFERENCE, exist_ok=True)
    for old in os.listdir(REFERENCE):
        if old.endswith(".tsv"):
            os.remove(os.path.join(REFERENCE, old))

    write_tsv("versie", ["versie"], [[VERSION]])

    rows = [[str(sp.number), str(sp.number), sp.name, "0"] for sp in species]
    for i, (old, valid) in enumerate(SYNONYMS):
        rows.append([str(by_name[valid].number), str(9001 + i), old, "1"])
    write_tsv("uris_Floranld2017", ["ZQ2ValidID", "ZQ2SpeciesID", "ScientificName", "IsSynonym"],
              rows)

    write_tsv("levensengroeivormen", ["species_nr", "groeivorm"],
              [[str(sp.number), sp.form] for sp in species])

    rows = []
    for local, local_name, national, sci, dutch, _ in LOCAL_TYPES + [EXTRA_TYPE]:
        rows.append([national, sci, dutch, "DORN"])
    for local, local_name, national, sci, dutch, _ in LOCAL_TYPES + [EXTRA_TYPE]:
        rows.append([local, sci, local_name, "LOKAAL"])
    write_tsv("vegetatietypen", ["syntaxoncode", "wetnaam", "nednaam", "classificatie"], rows)

    write_tsv("storingssoorten", ["nummer", "wet_naam", "ned_naam"],
              [[str(by_name[n].number), n, by_name[n].dutch] for n in DISTURBANCE])

    taken = set()
    write_tsv("soortcodes", ["soortcode", "wet_naam", "ned_naam", "nummer"],
              [[species_code(sp, taken), sp.name, sp.dutch, str(sp.number)] for sp in species])
    write_tsv("covercodes", ["covercode", "bedekking"], [[c, str(p)] for c, p in COVER_CODES])

    tables = terrestrial_tables(rng, weights, species)
    tables.update(aquatic_tables(rng, weights, species))
    for name, rows in tables.items():
        assert rows, name
        write_tsv(name, INDICATOR_COLUMNS, rows)
    return tables


def make_plots(rng, communities, types, first_number):
    """Plots of the given types: (plot number, local type, {species: cover})."""
    plots = []
    number = first_number
    for code, _, _, _, _, count in types:
        entries = communities[code]
        for _ in range(count):
            chosen = [e for e in entries if rng.random() < e[1]]
            if len(chosen) < MIN_SPECIES:  # a plot is never that poor: add the constant species
                for e in sorted(entries, key=lambda e: -e[1]):
                    if len(chosen) >= MIN_SPECIES:
                        break
                    if e not in chosen:
                        chosen.append(e)
            if len(chosen) > MAX_SPECIES:
                chosen = sorted(chosen, key=lambda e: -e[1])[:MAX_SPECIES]
            covers = {sp.name: rng.choice(COVERS[kind]) for sp, _, kind in chosen}
            plots.append((number, code, covers))
            number += 1
    return plots


def write_batch_table(path, plots, species, extra_layout):
    """A batch table: header lines, the marker line, then one line per species that occurs.

    Main layout: line 1 the plot numbers (and nothing after them, since its last non-empty field
    ends the plots), line 2 the local types, line 3 the marker with the national types.
    Additional layout: line 1 the plot numbers with the two empty fields of the species number
    and the Dutch name (there the field count of line 1 fixes the layout), line 2 the marker with
    the local types.
    """
    occurring = {name for _, _, covers in plots for name in covers}
    tail = ["", ""] if extra_layout else []
    if extra_layout:
        rows = ["\t".join(["Releve nr", ""] + [str(p[0]) for p in plots] + tail),
                "\t".join(["_KORVALEN2_", ""] + [p[1] for p in plots] + tail)]
    else:
        # Three header rows: the plot numbers, the local types (the row the vegetation-type
        # statistics group by, marked with "*" for the project dialog's sort) and, on the marker
        # line, the national types. The project dialog keeps the rows above the marker line.
        national = {t[0]: t[2] for t in LOCAL_TYPES + [EXTRA_TYPE]}
        rows = ["\t".join(["Releve nr", ""] + [str(p[0]) for p in plots]),
                "\t".join(["* Loc_type", ""] + [p[1] for p in plots]),
                "\t".join(["_KORVALEN2_", ""] + [national[p[1]] for p in plots])]
    for sp in sorted((s for s in species if s.name in occurring), key=lambda s: s.name):
        covers = [str(p[2][sp.name]) if sp.name in p[2] else "" for p in plots]
        rows.append("\t".join([sp.name, ""] + covers + [str(sp.number), sp.dutch]))
    # Tables come from Windows spreadsheets: Windows-1252, CR LF.
    with open(path, "wb") as f:
        f.write(("\r\n".join(rows) + "\r\n").encode("cp1252"))


def xml_escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace('"', "&quot;")


def write_groups_workbook(path):
    """Groepen.xlsx: one sheet per site factor, class bounds in A1..A11 as numbers."""
    def entry(name):
        info = zipfile.ZipInfo(name, date_time=(2024, 1, 1, 0, 0, 0))
        info.compress_type = zipfile.ZIP_DEFLATED
        info.external_attr = 0o644 << 16
        return info

    n = len(GROUPS)
    content_types = (
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
        '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
        '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
        '<Default Extension="xml" ContentType="application/xml"/>'
        '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
        '<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>'
        + "".join('<Override PartName="/xl/worksheets/sheet%d.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>' % (i + 1) for i in range(n))
        + '</Types>')
    root_rels = (
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
        '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>'
        '</Relationships>')
    workbook = (
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
        '<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
        'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
        '<bookViews><workbookView activeTab="0"/></bookViews><sheets>'
        + "".join('<sheet name="%s" sheetId="%d" r:id="rId%d"/>' % (xml_escape(name), i + 1, i + 1)
                  for i, (name, _) in enumerate(GROUPS))
        + '</sheets></workbook>')
    workbook_rels = (
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
        '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        + "".join('<Relationship Id="rId%d" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet%d.xml"/>' % (i + 1, i + 1) for i in range(n))
        + '<Relationship Id="rId%d" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>' % (n + 1)
        + '</Relationships>')
    styles = (
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
        '<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
        '<fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts>'
        '<fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills>'
        '<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>'
        '<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>'
        '<cellXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/></cellXfs>'
        '<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>'
        '</styleSheet>')

    def sheet(bounds, selected):
        cells = "".join('<row r="%d"><c r="A%d"><v>%s</v></c></row>' % (r + 1, r + 1, repr(b) if isinstance(b, float) else str(b))
                        for r, b in enumerate(bounds))
        return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
                '<dimension ref="A1:A%d"/><sheetViews><sheetView workbookViewId="0"%s/></sheetViews>'
                '<sheetData>%s</sheetData></worksheet>' % (len(bounds), ' tabSelected="1"' if selected else "", cells))

    with zipfile.ZipFile(path, "w") as z:
        z.writestr(entry("[Content_Types].xml"), content_types)
        z.writestr(entry("_rels/.rels"), root_rels)
        z.writestr(entry("xl/workbook.xml"), workbook)
        z.writestr(entry("xl/_rels/workbook.xml.rels"), workbook_rels)
        z.writestr(entry("xl/styles.xml"), styles)
        for i, (_, bounds) in enumerate(GROUPS):
            assert len(bounds) == 11 and all(a < b for a, b in zip(bounds, bounds[1:]))
            z.writestr(entry("xl/worksheets/sheet%d.xml" % (i + 1)), sheet(bounds, i == 0))


def check_bounds(tables):
    """Every value the batch statistics can meet must fall inside its class bounds."""
    pairs = [([t for t, _ in PH_TABLES], GROUPS[0][1], 1), (["Trofie_Heel_Nederland"], GROUPS[1][1], 1),
             (["GVG_Heel_Nederland"], GROUPS[2][1], 0), (["GLG_Hoogveen"], GROUPS[3][1], 0),
             (["Zout_Wadden"], GROUPS[4][1], 1), (["Kwel_hogere_zandgronden"], GROUPS[5][1], 1)]
    for names, bounds, decimals in pairs:
        for name in names:
            values = [round(float(row[5]), decimals) for row in tables[name]]
            assert bounds[0] < min(values) and max(values) <= bounds[10], name


def main():
    rng = random.Random(SEED)
    species = read_species()
    by_name = {sp.name: sp for sp in species}
    communities = read_communities(by_name)

    tables = write_reference(rng, species, by_name)
    check_bounds(tables)

    plots = make_plots(rng, communities, LOCAL_TYPES, 1)
    write_batch_table(os.path.join(HERE, "vegetatietabel_demo.csv"), plots, species, False)
    extra = make_plots(rng, communities, [EXTRA_TYPE], 501)
    write_batch_table(os.path.join(HERE, "vegetatietabel_demo_extra.csv"), extra, species, True)

    write_groups_workbook(os.path.join(HERE, "Groepen.xlsx"))

    used = {n for _, _, covers in plots for n in covers}
    extra_used = {n for _, _, covers in extra for n in covers}
    print("species %d, in the demo table %d, only in the additional table %d, plots %d + %d"
          % (len(species), len(used), len(extra_used - used), len(plots), len(extra)))


if __name__ == "__main__":
    main()

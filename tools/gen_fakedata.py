#!/usr/bin/env python3
"""Writes the word lists of the fake-data generator to resources/fakedata/<locale>/.

Names, Italian and German cities, company suffixes, top-level domains and transliterations come
from the Faker package's locale data (pip install Faker). Faker has no real city names for en_US,
fr_FR and es_ES, nor formats in the shape we want, so those are written here. The output is
deterministic: run it again after changing this script or upgrading Faker.

Templates use {first_name}, {last_name}, {company_suffix}, {street_name}, {building_number}.
Phone formats: '#' is a digit 0-9, '$' a digit 2-9.
"""

import pathlib
import random
import re

from faker import Faker

ROOT = pathlib.Path(__file__).resolve().parent.parent / "resources" / "fakedata"
LOCALES = ["it_IT", "en_US", "de_DE", "fr_FR", "es_ES"]
CITY_COUNT = 600
STREET_COUNT = 400

US_CITIES = """
New York, Los Angeles, Chicago, Houston, Phoenix, Philadelphia, San Antonio, San Diego, Dallas,
San Jose, Austin, Jacksonville, Fort Worth, Columbus, Charlotte, San Francisco, Indianapolis,
Seattle, Denver, Washington, Boston, El Paso, Nashville, Detroit, Oklahoma City, Portland,
Las Vegas, Memphis, Louisville, Baltimore, Milwaukee, Albuquerque, Tucson, Fresno, Mesa,
Sacramento, Atlanta, Kansas City, Colorado Springs, Omaha, Raleigh, Miami, Long Beach,
Virginia Beach, Oakland, Minneapolis, Tulsa, Tampa, Arlington, New Orleans, Wichita, Cleveland,
Bakersfield, Aurora, Anaheim, Honolulu, Santa Ana, Riverside, Corpus Christi, Lexington,
Henderson, Stockton, Saint Paul, Cincinnati, St. Louis, Pittsburgh, Greensboro, Lincoln,
Anchorage, Plano, Orlando, Irvine, Newark, Durham, Chula Vista, Toledo, Fort Wayne,
St. Petersburg, Laredo, Jersey City, Chandler, Madison, Lubbock, Scottsdale, Reno, Buffalo,
Gilbert, Glendale, North Las Vegas, Winston-Salem, Chesapeake, Norfolk, Fremont, Garland,
Irving, Hialeah, Richmond, Boise, Spokane, Baton Rouge, Tacoma, San Bernardino, Modesto,
Fontana, Des Moines, Moreno Valley, Santa Clarita, Fayetteville, Birmingham, Oxnard, Rochester,
Port St. Lucie, Grand Rapids, Huntsville, Salt Lake City, Frisco, Yonkers, Amarillo, Huntington
Beach, McKinney, Montgomery, Augusta, Akron, Little Rock, Tempe, Columbia, Grand Prairie,
Shreveport, Overland Park, Tallahassee, Mobile, Knoxville, Worcester, Providence, Fort
Lauderdale, Chattanooga, Brownsville, Newport News, Santa Rosa, Eugene, Salem, Springfield,
Pasadena, Cape Coral, Sioux Falls, Peoria, Ontario, Vancouver, Lancaster, Elk Grove, Palmdale,
Corona, Salinas, Hollywood, Pomona, Alexandria, Joliet, Paterson, Bridgeport, Savannah,
Syracuse, Rockford, Hartford, Naperville, Charleston, Dayton, Macon, Bellevue, Sunnyvale,
Killeen, Denton, Cedar Rapids, Topeka, Thornton, Olathe, Waco, Visalia, Gainesville, Burbank,
Evansville, Lafayette, Ann Arbor, Athens, Boulder, Provo, Albany, Allentown, Berkeley, Billings,
Cambridge, Clearwater, Davenport, Erie, Fargo, Green Bay, Kalamazoo, Lansing, Lowell,
Manchester, Midland, Norman, Odessa, Pueblo, Santa Barbara, South Bend, Tyler, Wilmington
"""

FR_CITIES = """
Paris, Marseille, Lyon, Toulouse, Nice, Nantes, Montpellier, Strasbourg, Bordeaux, Lille,
Rennes, Reims, Toulon, Saint-Étienne, Le Havre, Grenoble, Dijon, Angers, Nîmes, Villeurbanne,
Clermont-Ferrand, Le Mans, Aix-en-Provence, Brest, Tours, Amiens, Limoges, Annecy, Perpignan,
Boulogne-Billancourt, Metz, Besançon, Orléans, Saint-Denis, Argenteuil, Rouen, Mulhouse,
Montreuil, Caen, Nancy, Tourcoing, Roubaix, Nanterre, Vitry-sur-Seine, Avignon, Créteil,
Dunkerque, Poitiers, Asnières-sur-Seine, Versailles, Colombes, Aubervilliers, Aulnay-sous-Bois,
Courbevoie, Cherbourg-en-Cotentin, Rueil-Malmaison, Pau, Champigny-sur-Marne, Béziers,
La Rochelle, Calais, Saint-Maur-des-Fossés, Antibes, Cannes, Mérignac, Saint-Nazaire, Colmar,
Issy-les-Moulineaux, Noisy-le-Grand, Drancy, Ajaccio, Levallois-Perret, Troyes, Neuilly-sur-Seine,
Quimper, Valence, Villeneuve-d'Ascq, Antony, Pessac, Ivry-sur-Seine, Clichy, Chambéry, Lorient,
Niort, Sarcelles, Montauban, Villejuif, Saint-Quentin, Hyères, Épinay-sur-Seine, Cergy,
Saint-Priest, Vannes, Beauvais, Cholet, Maisons-Alfort, Meaux, Chelles, Pantin, Évry,
Fontenay-sous-Bois, Fréjus, Vénissieux, Bayonne, Arles, Clamart, Sartrouville, Narbonne,
Annemasse, Grasse, Laval, Belfort, Bobigny, Évreux, Vincennes, Montrouge, Sevran, Albi,
Charleville-Mézières, Suresnes, Martigues, Corbeil-Essonnes, Saint-Ouen, Bastia, Chalon-sur-Saône,
Blois, Brive-la-Gaillarde, Carcassonne, Chartres, Châteauroux, Angoulême, Bourges, Tarbes,
Auxerre, Mâcon, Nevers, Agen, Périgueux, Alès, Saint-Malo, Saint-Brieuc, Lens, Arras, Douai,
Valenciennes, Cambrai, Boulogne-sur-Mer, Compiègne, Soissons, Laon, Épernay, Châlons-en-Champagne,
Thionville, Épinal, Vesoul, Lons-le-Saunier, Bourg-en-Bresse, Vienne, Roanne, Aurillac, Le Puy-en-Velay,
Rodez, Cahors, Auch, Mont-de-Marsan, Dax, Biarritz, Sète, Castres, Millau, Gap, Digne-les-Bains,
Draguignan, Menton, Manosque, Orange, Carpentras, Montélimar, Romans-sur-Isère, Aix-les-Bains,
Thonon-les-Bains, Évian-les-Bains, Saint-Lô, Alençon, Lisieux, Dieppe, Fécamp, Granville, Dinan,
Lannion, Morlaix, Concarneau, Saumur, La Roche-sur-Yon, Les Sables-d'Olonne, Rochefort, Saintes,
Cognac, Royan, Libourne, Arcachon, Vichy, Moulins, Montluçon, Issoire, Guéret, Tulle, Figeac
"""

ES_CITIES = """
Madrid, Barcelona, Valencia, Sevilla, Zaragoza, Málaga, Murcia, Palma, Las Palmas de Gran Canaria,
Bilbao, Alicante, Córdoba, Valladolid, Vigo, Gijón, L'Hospitalet de Llobregat, Vitoria-Gasteiz,
A Coruña, Elche, Granada, Terrassa, Badalona, Oviedo, Cartagena, Sabadell, Jerez de la Frontera,
Móstoles, Santa Cruz de Tenerife, Pamplona, Almería, Alcalá de Henares, Fuenlabrada, Leganés,
San Sebastián, Getafe, Burgos, Albacete, Santander, Castellón de la Plana, Alcorcón,
San Cristóbal de La Laguna, Logroño, Badajoz, Salamanca, Huelva, Marbella, Lleida, Tarragona,
Dos Hermanas, Torrejón de Ardoz, Parla, Mataró, León, Algeciras, Santa Coloma de Gramenet,
Alcobendas, Cádiz, Jaén, Ourense, Reus, Telde, Barakaldo, Lugo, Girona, Santiago de Compostela,
Cáceres, Lorca, Coslada, Talavera de la Reina, El Puerto de Santa María, Cornellà de Llobregat,
Avilés, Palencia, Gandía, Orihuela, Getxo, Pozuelo de Alarcón, Torrevieja, Toledo, Guadalajara,
Roquetas de Mar, Rivas-Vaciamadrid, Ciudad Real, Benidorm, Zamora, Ponferrada, Pontevedra,
Majadahonda, Ferrol, Chiclana de la Frontera, Sant Cugat del Vallès, Vélez-Málaga, Mijas,
Fuengirola, Torremolinos, Estepona, Granollers, Manresa, Rubí, Viladecans, El Prat de Llobregat,
Castelldefels, Sagunto, Paterna, Torrent, Alcoy, Elda, Villarreal, Denia, Jávea, Calpe,
Benicarló, Vinaròs, Huesca, Teruel, Soria, Segovia, Ávila, Cuenca, Mérida, Plasencia, Don Benito,
Linares, Úbeda, Baeza, Andújar, Motril, Antequera, Ronda, Écija, Utrera, Lucena, Puente Genil,
Sanlúcar de Barrameda, San Fernando, Puerto Real, Arcos de la Frontera, La Línea de la Concepción,
Ceuta, Melilla, Arrecife, Puerto del Rosario, Santa Lucía de Tirajana, Arona, Adeje, Ibiza,
Manacor, Inca, Mahón, Ciudadela, Irún, Eibar, Durango, Tolosa, Zarautz, Portugalete, Sestao,
Santurtzi, Basauri, Tudela, Estella, Calahorra, Miranda de Ebro, Aranda de Duero, Ponferrada,
Astorga, Benavente, Medina del Campo, Béjar, Ciudad Rodrigo, Torrelavega, Castro Urdiales,
Langreo, Mieres, Siero, Luarca, Monforte de Lemos, Vilagarcía de Arousa, Ribeira, Narón,
Figueres, Blanes, Lloret de Mar, Olot, Vic, Igualada, Vilanova i la Geltrú, Sitges, Tortosa,
Amposta, Cambrils, Salou, Valls, Balaguer, Tàrrega, Puertollano, Valdepeñas, Tomelloso,
Alcázar de San Juan, Manzanares, Hellín, Villarrobledo, Almansa, Talavera la Real, Aranjuez
"""

# Capitalised words only, with no particle written in capitals and no alternative names.
ITALIAN_PLAIN_NAME = r"(?!.*\b(Di|Del|Della|Dei|Delle|A|Al|In|Da|Sul|Sulla|E|Ed|D|Nel)\b)[A-ZÀ-Ú][\w -]*[a-zà-ú]"

# Street kinds, written as the locale writes them before a name.
STREET_PREFIXES = {
    "it_IT": ["Via", "Via", "Via", "Viale", "Piazza", "Corso", "Vicolo", "Largo", "Strada"],
    "en_US": None,  # suffixes instead, below
    "de_DE": None,
    "fr_FR": ["rue", "rue", "rue", "avenue", "boulevard", "place", "chemin", "impasse", "allée"],
    "es_ES": ["Calle", "Calle", "Calle", "Avenida", "Plaza", "Paseo", "Camino", "Ronda", "Travesía"],
}
US_STREET_SUFFIXES = ["Street", "Street", "Avenue", "Avenue", "Road", "Drive", "Lane", "Court",
                      "Boulevard", "Way", "Place", "Circle", "Terrace", "Parkway", "Trail"]
DE_STREET_SUFFIXES = ["straße", "straße", "straße", "weg", "gasse", "allee", "ring", "platz"]

STREET_ADDRESS_FORMATS = {
    "it_IT": ["{street_name}, {building_number}", "{street_name} {building_number}"],
    "en_US": ["{building_number} {street_name}"],
    "de_DE": ["{street_name} {building_number}"],
    "fr_FR": ["{building_number} {street_name}", "{building_number}, {street_name}"],
    "es_ES": ["{street_name}, {building_number}", "{street_name} {building_number}"],
}

COMPANY_FORMATS = {
    "it_IT": ["{last_name} {company_suffix}", "{last_name}-{last_name} {company_suffix}",
              "{last_name}, {last_name} e {last_name} {company_suffix}"],
    "en_US": ["{last_name} {company_suffix}", "{last_name}-{last_name}",
              "{last_name}, {last_name} and {last_name}"],
    "de_DE": ["{last_name} {company_suffix}", "{last_name} & {last_name} {company_suffix}"],
    "fr_FR": ["{last_name} {company_suffix}", "{last_name} & {last_name} {company_suffix}",
              "{last_name} et Fils"],
    "es_ES": ["{last_name} {company_suffix}", "{last_name} y {last_name} {company_suffix}",
              "Grupo {last_name} {company_suffix}"],
}

COMPANY_SUFFIXES = {
    "it_IT": ["S.p.A.", "S.r.l.", "S.r.l.s.", "S.n.c.", "S.a.s.", "e figli", "Group"],
    "en_US": None,  # Faker's list
    "de_DE": None,
    "fr_FR": ["SA", "SARL", "SAS", "S.A.R.L.", "S.A.S.", "EURL"],
    "es_ES": ["S.A.", "S.L.", "S.L.U.", "S.Coop.", "S.Com."],
}

PHONE_FORMATS = {
    "it_IT": ["+39 3## ### ####", "3## ### ####", "3## #######", "+39 06 #### ####",
              "06 #### ####", "02 #### ####", "+39 02 #### ####", "011 ### ####", "051 ### ####",
              "055 ### ####", "081 ### ####", "041 ### ####", "010 ### ####", "0$## ######"],
    "en_US": ["($##) $##-####", "$##-$##-####", "+1 $##-$##-####", "$##.$##.####",
              "+1 ($##) $##-####"],
    "de_DE": ["030 ########", "089 #######", "040 #######", "069 ########", "0221 #######",
              "0711 #######", "0211 #######", "0$### ######", "015# ########", "016# #######",
              "017# #######", "+49 30 ########", "+49 89 #######", "+49 15# ########",
              "+49 17# #######"],
    "fr_FR": ["01 ## ## ## ##", "02 ## ## ## ##", "03 ## ## ## ##", "04 ## ## ## ##",
              "05 ## ## ## ##", "06 ## ## ## ##", "07 ## ## ## ##", "09 ## ## ## ##",
              "+33 1 ## ## ## ##", "+33 6 ## ## ## ##", "+33 7 ## ## ## ##"],
    "es_ES": ["6## ## ## ##", "6## ### ###", "+34 6## ## ## ##", "+34 6## ### ###",
              "91 ### ## ##", "93 ### ## ##", "95# ### ###", "96# ### ###", "98# ### ###",
              "+34 91 ### ## ##", "+34 93 ### ## ##", "7$# ### ###"],
}

# Municipality codes (codice catastale) of large Italian towns, for personal tax codes.
IT_MUNICIPALITY_CODES = ["H501", "F205", "F839", "L219", "G273", "D969", "A944", "D612",
                         "L736", "L781", "A662", "C351", "G224", "L424", "B157"]


def split_list(text):
    return [item.strip() for item in text.replace("\n", " ").split(",") if item.strip()]


def unique(items):
    seen, result = set(), []
    for item in items:
        if item not in seen:
            seen.add(item)
            result.append(item)
    return result


def provider(fake, name):
    for candidate in fake.factories[0].providers:
        if candidate.__provider__ == "faker.providers." + name:
            return candidate
    raise LookupError(name)


def cities(locale, fake, rng):
    if locale == "it_IT":
        # Faker's Italian list holds many hamlets written in odd forms ("San Nicolo' A Tordino",
        # "Oberau/Bozen"); keep plain names, and every province's chief town.
        address = provider(fake, "address")
        plain = sorted({city for city in address.cities if re.fullmatch(ITALIAN_PLAIN_NAME, city)})
        chief_towns = [city for city in address.states if re.fullmatch(ITALIAN_PLAIN_NAME, city)]
        others = [city for city in plain if city not in chief_towns]
        return sorted(set(chief_towns) | set(rng.sample(others, CITY_COUNT - len(chief_towns))))
    if locale == "de_DE":
        return sorted(set(provider(fake, "address").cities))
    text = {"en_US": US_CITIES, "fr_FR": FR_CITIES, "es_ES": ES_CITIES}[locale]
    return sorted(set(split_list(text)))


def street_names(locale, first_names, last_names, rng):
    single = [name for name in last_names if " " not in name and "-" not in name]
    names = set()
    while len(names) < STREET_COUNT:
        last = rng.choice(single)
        if locale == "en_US":
            base = rng.choice([last, rng.choice(first_names)])
            names.add(f"{base} {rng.choice(US_STREET_SUFFIXES)}")
        elif locale == "de_DE":
            names.add(f"{last}{rng.choice(DE_STREET_SUFFIXES)}")
        else:
            prefix = rng.choice(STREET_PREFIXES[locale])
            linker = {"it_IT": "", "fr_FR": "", "es_ES": "de "}[locale]
            person = rng.choice([last, f"{rng.choice(first_names)} {last}"])
            names.add(f"{prefix} {linker}{person}")
    return sorted(names)


def write_list(folder, name, items):
    items = [item for item in items if item]
    if not items:
        raise ValueError(f"{folder.name}/{name} would be empty")
    (folder / name).write_text("\n".join(items) + "\n", encoding="utf-8")


def main():
    for locale in LOCALES:
        fake = Faker(locale)
        rng = random.Random(f"velmora-{locale}")
        person = provider(fake, "person")
        company = provider(fake, "company")
        internet = provider(fake, "internet")
        first_names = unique(person.first_names)
        last_names = unique(person.last_names)
        folder = ROOT / locale
        folder.mkdir(parents=True, exist_ok=True)
        write_list(folder, "first_names.txt", first_names)
        write_list(folder, "last_names.txt", last_names)
        write_list(folder, "cities.txt", cities(locale, fake, rng))
        write_list(folder, "street_names.txt", street_names(locale, first_names, last_names, rng))
        write_list(folder, "street_address_formats.txt", STREET_ADDRESS_FORMATS[locale])
        suffixes = COMPANY_SUFFIXES[locale] or unique(company.company_suffixes)
        write_list(folder, "company_suffixes.txt", suffixes)
        write_list(folder, "company_formats.txt", COMPANY_FORMATS[locale])
        write_list(folder, "phone_formats.txt", PHONE_FORMATS[locale])
        write_list(folder, "email_domains.txt", unique(internet.safe_domain_names))
        write_list(folder, "tlds.txt", unique(internet.tlds))
        # Accents the locale spells out (ä as ae) before the rest lose their marks.
        replacements = unique([("ß", "ss"), *getattr(internet, "replacements", ())])
        write_list(folder, "ascii_replacements.txt", [f"{a}={b}" for a, b in replacements])
        if locale == "it_IT":
            write_list(folder, "municipality_codes.txt", IT_MUNICIPALITY_CODES)


if __name__ == "__main__":
    main()

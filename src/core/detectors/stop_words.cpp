/*
 * Holds the per-language words that must not count as personal data and prepares them for lookup.
 * The readable table is turned once into a matching form by _normalize_for_match, and
 * blocked_stop_words hands out one language's set with the user's words added. A lookup works only
 * if the text being tested goes through the same _normalize_for_match, since the sets hold no
 * other spelling. Both tables are built on first use and stay unchanged afterwards; what callers
 * receive from blocked_stop_words is their own set.
 */
#include "core/detectors/stop_words.h"

#include "base/text.h"

namespace core::detectors {

// Entries are compared as whole texts, so "Codice Fiscale" blocks that phrase but not a longer
// text containing it. Capitals and outer punctuation need no separate entries: "BENEFICIARIO" and
// "Beneficiario" end up as one. Accents and inner punctuation do count, which is why "Modalita"
// stands beside "Modalità" and "CF" beside "C.F.". A word serves only the language it is listed
// under: "Total" is blocked for "en", "fr" and "es", but "it" has "Totale" instead. The comparison
// sees no entity type, so a new entry that is also a surname or a town would hide that name too.
const std::map<QString, QSet<QString>> &BASE_STOP_WORDS() {
    // Form labels and headings that the NER pipelines take for names.
    static const std::map<QString, QSet<QString>> words = {
        {"it",
         {
            "ABI", "Affari", "Ambulatorio", "Amministrazione", "Amministrazioni", "Anagrafe",
            "Anni", "Anno", "Artificiale", "Assicurative", "Assistenza", "Associati", "Attività",
            "Autorità", "Banche", "BENEFICIARIO", "Beneficiario", "BIC", "Bonifico", "C.F",
            "C.F.", "CAB", "Cassa", "Causale", "Centrale", "Certificato", "Certificazione", "CF",
            "CheckIn", "CIN", "Cliente", "Codice", "Codice Fiscale", "Compagnia", "Competente",
            "Complessa", "Comune", "Comunità", "Convenzione", "Costituisce", "costituisce",
            "CREDITORE", "Creditore", "Curricolare", "Data", "Dati", "Dati Giudiziari",
            "DEBITORE", "Debitore", "Definizioni", "Demografici", "Destinatario", "Dettaglio",
            "Dipartimento", "Direzione", "Diritti", "Disoccupato", "Emocromo", "Emoglobina",
            "Esercizio", "Età", "Fattura", "Formativo", "Formula", "Fornitore", "Frazione",
            "IBAN", "Identificativo", "Imponibile", "Importo", "Imposta", "Infortuni", "Ing",
            "Ingegnere", "Ingegneri", "Intelligenza", "Interessato", "Interni", "Interno",
            "Ispettorato", "Istituto", "Istruzione", "IUR", "IUV", "IVA", "Iva", "Laboratorio",
            "Legale", "Leucocitaria", "Mese", "Ministero", "Missione", "Mittente", "Modalita",
            "Modalità", "Nazionale", "Numero", "ON LINE PAGO PA", "Operativa", "Orientamento",
            "Ospitante", "P.IVA", "PA", "Paesi", "PAGAMENTO", "Pagamento", "PAGO PA",
            "Partita IVA", "PEC", "PER", "Periodo", "Piastrine", "PIVA", "Polizze", "Popolazione",
            "Prefisso", "Prelievo", "Progetto", "Protocollo", "Prov", "Provenienza", "Province",
            "Pubblica", "Pubbliche", "Range", "Rappresentante", "RECLAMO AL", "Regioni",
            "Residente", "Residenza", "RFB", "Ricerca", "Ricevuta", "Riferimento", "Scadenza",
            "Sconto", "Servizi", "Sesso", "Soggetti", "Soggetto", "Stato", "Subtotale",
            "Suoi Dati", "SWIFT", "Territoriale", "Timbro", "Tipo", "Tirocinante", "Tirocinio",
            "Titolare", "Totale", "transazione", "Trattamento", "Tutor", "Tutore", "TXT", "UE",
            "Unità", "Universitario", "Università", "Valore", "Versamento"}},
        {"en",
         {
            "Account", "Activity", "Administration", "Affairs", "Age", "Agreement", "AMOUNT",
            "Amount", "Artificial", "Authority", "Balance", "Bank", "BIC", "Bill", "Bill To",
            "Blood", "Branch", "Buyer", "Central", "Certificate", "Client", "Clinic", "Code",
            "Community", "Company", "Competent", "Complex", "Creditor", "Customer", "Date",
            "Debtor", "Department", "Description", "Direction", "Discount", "DUE", "Due",
            "Education", "EIN", "Estimate", "Formula", "From", "Hemoglobin", "IBAN", "ID",
            "Inspectorate", "Insurance", "Intelligence", "Internal", "Internship", "Invoice",
            "Issued", "Laboratory", "Legal", "Ministry", "Mission", "National", "NINO", "No",
            "Note", "Number", "Operative", "Order", "Orientation", "Origin", "OVERDUE", "PAID",
            "Payment", "PENDING", "Platelets", "Policy", "Population", "Price", "Project",
            "Protocol", "Public", "Qty", "Quantity", "Quote", "Range", "Receipt", "Recipient",
            "Reference", "Registry", "Representative", "Research", "Residence", "Resident",
            "Routing", "Sample", "Seller", "Sender", "Services", "Sex", "Ship To", "Sort Code",
            "SSN", "Statement", "Subject", "Subtotal", "Supplier", "SWIFT", "Tax", "Tax Amount",
            "Tax ID", "Tax Rate", "TIN", "To", "TOTAL", "Total", "Trainee", "Training", "Tutor",
            "Unemployed", "Unit", "University", "UTR", "Value", "VAT", "Vendor", "Years"}},
        {"de",
         {
            "Absender", "Abteilung", "Aktivität", "Alter", "Angelegenheiten", "Arbeitslos",
            "Auftrag", "Ausbildung", "Behörde", "Beleg", "Bereich", "Beschreibung", "Bestellung",
            "Betrag", "Bevölkerung", "Bezeichnung", "BIC", "Bildung", "Blut", "Brutto", "Datum",
            "Dienstleistungen", "Einheit", "Einwohner", "Empfänger", "Forschung", "Gesamtbetrag",
            "Geschlecht", "Gesetzlich", "Gläubiger", "Gutschrift", "IBAN", "Inspektion",
            "Intelligenz", "Intern", "Jahre", "Kunde", "Kundennummer", "Käufer", "Künstlich",
            "Labor", "Lieferant", "Lieferschein", "Mahnung", "Menge", "Ministerium", "Mission",
            "MwSt", "National", "Netto", "Nr", "Nummer", "Orientierung", "Police", "Praktikant",
            "Praktikum", "Preis", "Projekt", "Protokoll", "Quittung", "Rabatt", "Rechnung",
            "Referenz", "Register", "Richtung", "Schuldner", "Skonto", "Steuer-ID",
            "Steueridentifikationsnummer", "Steuernummer", "Subjekt", "Summe", "Tutor",
            "Universität", "Unternehmen", "USt", "USt-IdNr", "USt.-IdNr.", "Vereinbarung",
            "Verkäufer", "Versicherung", "Vertreter", "Verwaltung", "Verwendungszweck",
            "Wohnsitz", "Zentral", "Zertifikat", "Zuständig", "Zwischensumme", "Öffentlich"}},
        {"fr",
         {
            "Accord", "Acheteur", "Acompte", "Activité", "Administration", "Affaires", "Années",
            "APE", "Artificiel", "Assurance", "Autorité", "Avoir", "BIC", "Bon", "Brut",
            "Central", "Certificat", "Chômeur", "Client", "Clinique", "Commande", "Communauté",
            "Complexe", "Compétent", "Crediteur", "Créditeur", "Date", "Debiteur", "Designation",
            "Destinataire", "Devis", "Direction", "Débiteur", "Département", "Désignation",
            "Entreprise", "Expediteur", "Expéditeur", "Facture", "Formation", "Formule",
            "Fournisseur", "HT", "Hémoglobine", "IBAN", "Inspection", "Intelligence", "Interne",
            "Laboratoire", "Légal", "Ministère", "Mission", "Montant", "NAF", "National", "Net",
            "Numero", "Numero TVA", "Numéro", "N°", "N° TVA", "Opératoire", "Orientation",
            "Origine", "Plage", "Plaquettes", "Police", "Population", "Prix", "Projet",
            "Protocole", "Public", "Quantite", "Quantité", "RCS", "Recherche", "Recu",
            "Reference", "Registre", "Releve", "Remise", "Représentant", "Reçu", "RIB",
            "Référence", "Résidence", "Résident", "Sang", "Services", "Sexe", "SIREN", "SIRET",
            "Solde", "Sous-total", "Stage", "Stagiaire", "Sujet", "Total", "TTC", "Tuteur", "TVA",
            "Unite", "Unité", "Université", "Valeur", "Vendeur", "Âge", "Échantillon",
            "Éducation"}},
        {"es",
         {
            "Acreedor", "Actividad", "Acuerdo", "Administración", "Albaran", "Albarán",
            "Anticipo", "Aprendiz", "Artificial", "Asuntos", "Autoridad", "Años", "Base", "BIC",
            "Bruto", "Cantidad", "Central", "Certificado", "CIF", "Cliente", "Clínica",
            "Competente", "Compleja", "Comprador", "Comunidad", "Departamento", "Descripcion",
            "Descripción", "Descuento", "Desempleado", "Destinatario", "Deudor", "Dirección",
            "DNI", "Edad", "Educación", "Empresa", "Factura", "Fecha", "Formación", "Fórmula",
            "Hemoglobina", "IBAN", "Importe", "Inspección", "Inteligencia", "Interno",
            "Investigación", "IRPF", "IVA", "Laboratorio", "Legal", "Ministerio", "Misión",
            "Muestra", "Nacional", "Neto", "NIE", "NIF", "Num", "Numero", "Núm", "Número",
            "Operativa", "Orientación", "Origen", "Pagare", "Pagaré", "Pedido", "Plaquetas",
            "Población", "Precio", "Presupuesto", "Protocolo", "Proveedor", "Proyecto",
            "Prácticas", "Póliza", "Público", "Rango", "Recibo", "Referencia", "Registro",
            "Remitente", "Representante", "Residencia", "Residente", "Saldo", "Sangre", "Seguro",
            "Servicios", "Sexo", "Subtotal", "Sujeto", "Total", "Tutor", "Unidad", "Universidad",
            "Valor", "Vendedor"}},
    };
    return words;
}

// Only the two ends are stripped, so "C.F." becomes "c.f" and keeps its inner point, while "Bill
// To:" becomes "bill to". Blanks inside a phrase are not merged: with two blanks between its
// words, "Codice Fiscale" no longer matches its entry. A carriage return or a no-break space at an
// end is not in the strip list and stays, which also prevents a match. Changing this rule changes
// the stored words and the looked-up texts together, as long as both keep using this function.
QString _normalize_for_match(const QString &s) {
    return base::text::lower(base::text::strip_chars(s, QStringLiteral(".,;: \t\n")));
}

// Built from BASE_STOP_WORDS() through its function, not from a global object, so the source table
// is complete whenever this one is first needed, even during start-up. The initialisation of a
// local static runs once, also when several threads arrive together.
const std::map<QString, QSet<QString>> &_NORMALIZED_BASE_BY_LANG() {
    static const std::map<QString, QSet<QString>> normalized = [] {
        std::map<QString, QSet<QString>> table;
        for (const auto &[language, words] : BASE_STOP_WORDS()) {
            // Creates the language's empty set on first access; the reference then fills it in
            // place.
            QSet<QString> &set = table[language];
            // Entries that differ only in case or outer punctuation collapse here: "C.F" and
            // "C.F." both become "c.f", and "IVA" and "Iva" both become "iva". The set can
            // therefore be smaller than the list it comes from.
            for (const QString &word : words) set.insert(_normalize_for_match(word));
        }
        return table;
    }();
    return normalized;
}

// Walks through all the user's words on each call, so fetch the result once for a batch of
// findings rather than once per finding. The user's words apply whatever the language is, while
// the built-in ones depend on an exact code: "IT" or "it_IT" finds no entry and leaves the user's
// words alone in the set.
QSet<QString> blocked_stop_words(const QString &language, const QSet<QString> &user_exclusions) {
    const auto &table = _NORMALIZED_BASE_BY_LANG();
    const auto base = table.find(language);
    // A copy, because the table is shared by the whole process and one user's words must not leak
    // into later calls. QSet shares its data until it is changed, so without user words the copy
    // costs next to nothing.
    QSet<QString> blocked = base == table.end() ? QSet<QString>() : base->second;
    // User words get the same treatment as the built-in ones, so "Totale:" typed by the user also
    // blocks "TOTALE". A word made only of stripped characters becomes an empty entry, which then
    // matches texts that strip down to nothing.
    for (const QString &word : user_exclusions) blocked.insert(_normalize_for_match(word));
    return blocked;
}

}  // namespace core::detectors

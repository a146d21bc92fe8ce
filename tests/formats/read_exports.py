#!/usr/bin/env python3
"""Reads an exported file with independent parsers and prints it as JSON:
"csv FILE" (Python's csv module, RFC 4180) gives the rows as lists of texts,
"vcf FILE" (vobject) one object per card."""
import csv
import json
import sys

kind, path = sys.argv[1], sys.argv[2]
if kind == 'csv':
    with open(path, newline='', encoding='utf-8', errors='strict') as f:
        print(json.dumps(list(csv.reader(f, strict=True)), ensure_ascii=False))
    sys.exit(0)

import vobject

with open(path, encoding='utf-8', errors='strict') as f:
    text = f.read()
cards = []
for card in vobject.readComponents(text):
    c = card.contents
    def values(name):
        return [line.value for line in c.get(name, [])]
    adr = [{'street': a.street, 'city': a.city, 'code': a.code, 'country': a.country}
           for a in values('adr')]
    photo = c.get('photo', [])
    cards.append({
        'version': card.version.value,
        'fn': card.fn.value,
        'n': [card.n.value.family, card.n.value.given] if 'n' in c else [],
        'bday': values('bday'),
        'tel': values('tel'),
        'email': values('email'),
        'adr': adr,
        'url': values('url'),
        'gifts': values('x-gladwick-gift-ideas'),
        'photoBytes': len(photo[0].value) if photo else 0,
        'photoType': photo[0].params.get('TYPE', [''])[0] if photo else '',
    })
print(json.dumps(cards, ensure_ascii=False))

"""Fills the CRM goods table of the demo database from the goods data the
client's dictionary is built from, so the goods pickers list every good.

    /usr/bin/python3 scripts/demo-goods.py <demo.db> <futures-goods.csv>
"""
import csv
import sqlite3
import sys

db_path, csv_path = sys.argv[1], sys.argv[2]

with open(csv_path, encoding="utf-8") as f:
    lines = [line for line in f if line.strip() and not line.startswith("#")]
rows = list(csv.DictReader(lines))

db = sqlite3.connect(db_path)
with db:
    db.executemany(
        "INSERT OR REPLACE INTO t_goods (typeen, type, unit, belong) VALUES (?, ?, ?, ?)",
        [(r["TypeEN"], r["Type"], r["Unit"], r["Belong"]) for r in rows])
db.close()
print(f"{len(rows)} goods in {db_path}")
